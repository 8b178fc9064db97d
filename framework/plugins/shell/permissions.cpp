/*
 * Names the shell's five commands, of which "default" grants only "open".
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions shell() { return {"shell", {"open", "execute", "spawn", "kill", "stdin_write"}, {{"default", {"open"}}}}; }

}  // namespace casement::permissions
