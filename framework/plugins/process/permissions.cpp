/*
 * Names the process plug-in's two commands, both in its "default" set.
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions process() { return {"process", {"exit", "restart"}, {{"default", {"exit", "restart"}}}}; }

}  // namespace casement::permissions
