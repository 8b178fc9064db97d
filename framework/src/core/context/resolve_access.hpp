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
Result<void> check_permissions(const Capability& capability, const PermissionRegistry& registry);

// The allow and deny tables of the given capabilities, each command with one
// entry per kind of caller (local pages, then each remote pattern) for each
// permission that names it.
Result<AccessTables> resolve_access(std::span<const Capability> capabilities, const PermissionRegistry& registry);

}  // namespace casement::context_reading
