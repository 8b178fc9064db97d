#pragma once
// How a JSON value of the wrong type is described in argument errors.

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

namespace velto {

// The found value as an error names it: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& found);

// "invalid type: {found}, expected {expected}", for example
// invalid_type(5, "a string") == "invalid type: integer `5`, expected a string".
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

}  // namespace velto
