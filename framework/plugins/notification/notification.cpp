#include "notification.hpp"

#include "../named_plugin.hpp"

namespace casement::notification {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("notification"); }

}  // namespace casement::notification
