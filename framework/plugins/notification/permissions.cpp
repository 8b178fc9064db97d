/*
 * Builds the notification plug-in's permission record: its name, its commands, and one set,
 * "default", that holds the same full list, so a name added here is granted by default too.
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions notification() {
  std::vector<std::string_view> commands = {
      "notify",     "request_permission", "is_permission_granted", "permission_state", "register_action_types",
      "register_listener", "remove_listener", "get_pending", "get_active", "remove_active",
      "cancel",     "cancel_all",  "create_channel", "delete_channel", "list_channels", "batch"};
  return {"notification", commands, {{"default", commands}}};
}

}  // namespace casement::permissions
