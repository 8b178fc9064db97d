#include "store.hpp"

#include "../named_plugin.hpp"

namespace casement::store {

std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<plugins::NamedPlugin>("store"); }

}  // namespace casement::store

namespace casement::store {

// Placeholder until the store lands.
Result<std::shared_ptr<Store>> open(const AppHandle&, std::string_view) {
  return Error{"the store is not available"};
}

}  // namespace casement::store
