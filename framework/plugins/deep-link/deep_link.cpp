#include "deep_link.hpp"

#include "../named_plugin.hpp"

namespace casement::deep_link {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("deep-link"); }

}  // namespace casement::deep_link
