#include "notification.hpp"

#include "../named_plugin.hpp"

namespace casement::notification {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("notification"); }

}  // namespace casement::notification

namespace casement::notification {

// Placeholder until the back end's notifications land.
Result<void> show(const AppHandle&, const Notification&) { return Error{"notifications are not available"}; }

}  // namespace casement::notification
