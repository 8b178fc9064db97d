#pragma once
// Turns the parsed manifest and capability documents into the context's
// records, checking every value on the way.

#include <casement/context.hpp>
#include <casement/result.hpp>

#include <nlohmann/json.hpp>

namespace casement::context_reading {

struct ManifestValues {
  Config config;
  PackageInfo package_info;
};

Result<ManifestValues> read_manifest(const nlohmann::json& manifest);
Result<Capability> read_capability(const nlohmann::json& capability);

}  // namespace casement::context_reading
