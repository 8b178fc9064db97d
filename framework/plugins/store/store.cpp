/*
 * Native code's way to a store: the builder makes the plug-in, and open looks up the registered
 * plug-in and returns its store as a plain Store.
 */
#include "store.hpp"

#include "store_plugin.hpp"

#include <casement/app.hpp>

namespace casement::store {

Builder& Builder::file_system(std::shared_ptr<FileSystem> fs) {
  fs_ = std::move(fs);
  return *this;
}

// fs_ is null here unless file_system was given one.
std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<StorePlugin>(fs_); }

Result<std::shared_ptr<Store>> open(const AppHandle& app, std::string_view name) {
  auto plugin = app.plugin<StorePlugin>();
  if (!plugin) return Error{"the store plug-in is not registered"};
  auto store = plugin->open(app, name);
  if (!store) return store.error();
  return std::shared_ptr<Store>(std::move(store).value());
}

}  // namespace casement::store
