#include "store.hpp"

#include "../named_plugin.hpp"

namespace casement::store {

std::unique_ptr<Plugin> Builder::build() const { return std::make_unique<plugins::NamedPlugin>("store"); }

}  // namespace casement::store
