#pragma once
// Permission sets: the names under which a capability grants commands.
//
// A plug-in lists its bare commands and its named sets. Each command also
// gets the sets "allow-<command>" and "deny-<command>", with "_" written as
// "-" ("allow-set-focus" for "set_focus"). A plug-in's permissions are named
// "<plug-in>:<set>"; the framework's own plug-ins (app, event, window, ...)
// are named "core:<plug-in>:<set>", and "core:default" groups their default sets.

#include <casement/plugin.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct PluginPermissions {
  std::string_view plugin;                 // "store"
  std::vector<std::string_view> commands;  // bare command names
  std::vector<PermissionSet> sets;         // named groups, e.g. "default"
};

// What one permission identifier stands for.
struct Grant {
  bool deny = false;
  std::vector<std::string> commands;  // full names: "plugin:<plug-in>|<command>"
};

class PermissionRegistry {
 public:
  void add_core(PluginPermissions plugin);
  void add_plugin(PluginPermissions plugin);
  // What the plug-in declares through its interface.
  void add_plugin(const Plugin& plugin);

  // Nothing for an identifier that no set defines.
  std::optional<Grant> resolve(std::string_view identifier) const;

 private:
  struct Entry {
    std::string prefix;  // "core:window" or "store"
    PluginPermissions permissions;
  };
  std::optional<Grant> resolve_in(const Entry& entry, std::string_view set) const;

  std::vector<Entry> entries_;
};

// The framework's own plug-ins ("core:..."). The permissions of other
// plug-ins are known once they are registered with the application.
const PermissionRegistry& core_permissions();

// Whether `identifier` names a permission of the framework's own plug-ins.
bool is_core_permission(std::string_view identifier);

}  // namespace casement
