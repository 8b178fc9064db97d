/*
 * Lists the deep-link commands and default grant, matching the table in deep_link.cpp.
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions deep_link() {
  return {"deep-link", {"get_current", "register", "unregister", "is_registered"}, {{"default", {"get_current"}}}};
}

}  // namespace casement::permissions
