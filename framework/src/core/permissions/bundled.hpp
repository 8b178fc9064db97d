#pragma once
// The permission tables of the framework's own plug-ins and of the bundled
// plug-ins (each in its plug-in's folder).

#include <casement/permissions.hpp>

#include <vector>

namespace casement::permissions {

std::vector<PluginPermissions> core_plugins();

PluginPermissions deep_link();
PluginPermissions notification();
PluginPermissions opener();
PluginPermissions process();
PluginPermissions shell();
PluginPermissions store();

}  // namespace casement::permissions
