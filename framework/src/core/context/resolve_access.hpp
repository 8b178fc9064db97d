#pragma once
// Turns capabilities and the permission sets they name into the gate's tables.

#include <casement/access.hpp>
#include <casement/context.hpp>
#include <casement/permissions.hpp>
#include <casement/result.hpp>

#include <span>

namespace casement::context_reading {

// Every permission must be defined by some set; the error names the key:
// `permissions[3]: unknown permission "x:y"`.
// With `Plugins::later`, only the framework's own permissions ("core:...")
// must be known: the other plug-ins' sets are known when they register, and
// their permissions are resolved when the application runs.
enum class Plugins { known, later };
Result<void> check_permissions(const Capability& capability, const PermissionRegistry& registry,
                               Plugins plugins = Plugins::known);

// The allow and deny tables of the given capabilities, each command with one
// entry per kind of caller (local pages, then each remote pattern) for each
// permission that names it (with `Plugins::later`, each core permission).
Result<AccessTables> resolve_access(std::span<const Capability> capabilities, const PermissionRegistry& registry,
                                    Plugins plugins = Plugins::known);

}  // namespace casement::context_reading
