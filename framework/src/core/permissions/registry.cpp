/*
 * Turns permission identifiers such as "core:app:default" into grants of full command names.
 * Plug-ins are registered under a prefix, with "core:" put before the framework's own; resolve
 * finds the entry by prefix and resolve_in looks up the rest among its sets and commands.
 */
#include "core_permissions.hpp"

#include <casement/permissions.hpp>

#include <algorithm>

namespace casement {
namespace {

// Underscores become hyphens: "allow" and "app_show" give "allow-app-show".
std::string set_name_of(std::string_view verb, std::string_view command) {
  std::string name(verb);
  name += '-';
  for (char c : command) name += c == '_' ? '-' : c;
  return name;
}

std::string full_name(std::string_view plugin, std::string_view command) {
  return "plugin:" + std::string(plugin) + "|" + std::string(command);
}

}  // namespace

void PermissionRegistry::add_core(PluginPermissions plugin) {
  // Braced initialisers are evaluated in order, so the prefix is built before the plug-in is moved
  // from.
  entries_.push_back({"core:" + std::string(plugin.plugin), std::move(plugin)});
}

void PermissionRegistry::add_plugin(PluginPermissions plugin) {
  entries_.push_back({std::string(plugin.plugin), std::move(plugin)});
}

void PermissionRegistry::add_plugin(const Plugin& plugin) {
  add_plugin(PluginPermissions{plugin.name(), plugin.commands(), plugin.permission_sets()});
}

std::optional<Grant> PermissionRegistry::resolve_in(const Entry& entry, std::string_view set) const {
  const PluginPermissions& plugin = entry.permissions;
  // Declared sets are tried first, so one that is named like a generated allow or deny name takes
  // precedence.
  for (const PermissionSet& named : plugin.sets) {
    if (named.identifier != set) continue;
    Grant grant;
    for (std::string_view command : named.commands) grant.commands.push_back(full_name(plugin.plugin, command));
    return grant;
  }
  for (std::string_view command : plugin.commands) {
    // The flag marks a denial: false for allow, true for deny.
    if (set == set_name_of("allow", command)) return Grant{false, {full_name(plugin.plugin, command)}};
    if (set == set_name_of("deny", command)) return Grant{true, {full_name(plugin.plugin, command)}};
  }
  return std::nullopt;
}

std::optional<Grant> PermissionRegistry::resolve(std::string_view identifier) const {
  // "core:default": the default sets of all the framework's own plug-ins.
  if (identifier == "core:default") {
    Grant all;
    for (const Entry& entry : entries_) {
      if (!entry.prefix.starts_with("core:")) continue;
      // A core plug-in without a default set adds nothing and is no error.
      if (auto grant = resolve_in(entry, "default")) {
        all.commands.insert(all.commands.end(), grant->commands.begin(), grant->commands.end());
      }
    }
    return all;
  }
  for (const Entry& entry : entries_) {
    // The length test keeps the index below in range and refuses an empty set name: "core:app:"
    // has 9 characters, no more than the 8 of "core:app" plus one.
    if (identifier.size() <= entry.prefix.size() + 1 || !identifier.starts_with(entry.prefix) ||
        identifier[entry.prefix.size()] != ':') {
      continue;
    }
    // A miss goes on to later entries, so plug-ins sharing a prefix are tried in registration
    // order.
    if (auto grant = resolve_in(entry, identifier.substr(entry.prefix.size() + 1))) return grant;
  }
  return std::nullopt;
}

const PermissionRegistry& core_permissions() {
  // Built once, on first use; initialisation of a local static is thread-safe.
  static const PermissionRegistry registry = [] {
    PermissionRegistry r;
    for (auto& plugin : permissions::core_plugins()) r.add_core(std::move(plugin));
    return r;
  }();
  return registry;
}

bool is_core_permission(std::string_view identifier) { return identifier.starts_with("core:"); }

}  // namespace casement
