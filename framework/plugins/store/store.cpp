#include "store.hpp"

#include "store_plugin.hpp"

#include <casement/app.hpp>

#include "../../src/core/app_state.hpp"

namespace casement::store {

Builder& Builder::file_system(std::shared_ptr<FileSystem> fs) {
  fs_ = std::move(fs);
  return *this;
}

std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<StorePlugin>(fs_); }

Result<std::shared_ptr<Store>> open(const AppHandle& app, std::string_view name) {
  for (const auto& plugin : app.state().plugins) {
    if (auto* store_plugin = dynamic_cast<StorePlugin*>(plugin.get())) {
      auto store = store_plugin->open(app, name);
      if (!store) return store.error();
      return std::shared_ptr<Store>(std::move(store).value());
    }
  }
  return Error{"the store plug-in is not registered"};
}

}  // namespace casement::store
