/*
 * Joins, for each capability, the callers it admits with the commands its permissions resolve to.
 * resolve_access compiles the callers, then checks the permissions, and only then fills the
 * tables, so the lookups in the fill loop find every permission they ask for. The first error ends
 * the call, prefixed with the capability's identifier, and no partly filled table is returned.
 */
#include "resolve_access.hpp"

#include "json_fields.hpp"
#include "value_checks.hpp"

namespace casement::context_reading {
namespace {

// The callers one capability admits.
Result<std::vector<AccessEntry>> callers_of(const Capability& capability) {
  std::vector<AccessEntry> callers;
  // An entry without a pattern stands for local pages. With local off and no remote URLs the list
  // stays empty.
  if (capability.local) callers.push_back({std::nullopt, "", capability.windows, capability.webviews});
  for (const std::string& text : capability.remote_urls) {
    auto pattern = url::UrlPattern::compile(text, context_checks::capability_pattern_options());
    if (!pattern) {
      return make_error("remote_urls: " + json_quoted(text) + " does not compile (" + pattern.error().message + ")");
    }
    callers.push_back({std::move(pattern).value(), text, capability.windows, capability.webviews});
  }
  return callers;
}

}  // namespace

Result<void> check_permissions(const Capability& capability, const PermissionRegistry& registry, Plugins plugins) {
  for (std::size_t i = 0; i < capability.permissions.size(); ++i) {
    if (plugins == Plugins::later && !is_core_permission(capability.permissions[i])) continue;
    if (!registry.resolve(capability.permissions[i])) {
      return make_error("permissions[" + std::to_string(i) + "]: unknown permission " +
                        json_quoted(capability.permissions[i]));
    }
  }
  return {};
}

Result<AccessTables> resolve_access(std::span<const Capability> capabilities, const PermissionRegistry& registry,
                                    Plugins plugins) {
  AccessTables tables;
  for (const Capability& capability : capabilities) {
    auto callers = callers_of(capability);
    if (!callers) return make_error(capability.identifier + ": " + callers.error().message);
    if (auto checked = check_permissions(capability, registry, plugins); !checked) {
      return make_error(capability.identifier + ": " + checked.error().message);
    }
    for (const std::string& permission : capability.permissions) {
      if (plugins == Plugins::later && !is_core_permission(permission)) continue;
      // value() relies on check_permissions having passed with the same registry and mode, so the
      // skip above must stay identical to the one there.
      Grant grant = registry.resolve(permission).value();
      AccessTable& table = grant.deny ? tables.deny : tables.allow;
      for (const std::string& command : grant.commands) {
        auto& entries = table[command];
        // Entries are appended without merging: two permissions naming one command, with two
        // callers, leave four entries.
        entries.insert(entries.end(), callers.value().begin(), callers.value().end());
      }
    }
    // Added once per capability, even if it lists no permissions.
    tables.app_callers.insert(tables.app_callers.end(), callers.value().begin(), callers.value().end());
  }
  return tables;
}

}  // namespace casement::context_reading
