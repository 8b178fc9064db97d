#pragma once
// Build-time values in manifest and capability strings: "${NAME}" is replaced
// by the value given for NAME, "${NAME:-fallback}" by that value or, when
// none is given, by the fallback.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <map>
#include <string>

namespace gen_context {

// Replaces the references in every string of `document` (keys stay as they
// are). An error names the key path, e.g. `remote_urls[0]: ${HOST} has no value`.
casement::Result<void> substitute_defines(nlohmann::json& document, const std::map<std::string, std::string>& defines);

}  // namespace gen_context
