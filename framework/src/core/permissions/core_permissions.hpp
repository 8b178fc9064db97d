#pragma once
// The permission tables of the framework's own plug-ins.

#include <casement/permissions.hpp>

#include <vector>

namespace casement::permissions {

std::vector<PluginPermissions> core_plugins();

}  // namespace casement::permissions
