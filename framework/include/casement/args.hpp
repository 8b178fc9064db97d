#pragma once
// Reading a command's arguments: the one reader that handlers use, and the
// one invalid-arguments text that pages get from every command:
// "invalid args `{key}` for command `{command}`: {detail}".

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace casement {

// "invalid args `{key}` for command `{command}`: {detail}"
std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail);

// The invalid-arguments text for a required key that is missing:
// detail "command {command} missing required key {key}".
std::string missing_required_key(std::string_view command, std::string_view key);

// The found value as an error names it: "null", "boolean `true`",
// "integer `5`", "floating point `1.5`", "string \"x\"", "sequence", "map".
std::string describe_json_value(const nlohmann::json& found);

// "invalid type: {found}, expected {expected}", for example
// invalid_type(5, "a string") == "invalid type: integer `5`, expected a string".
std::string invalid_type(const nlohmann::json& found, std::string_view expected);

// The arguments of one call, read key by key into the command's record. A
// value that is no object has none of the keys; keys the command does not
// name are ignored.
class ArgReader {
 public:
  ArgReader(std::string_view command, const nlohmann::json& args) : command_(command), args_(args) {}

  // The value of a required key, or the missing-key text.
  Result<const nlohmann::json*> required(std::string_view key) const;
  Result<std::string> required_text(std::string_view key) const;
  // Missing and null both read as absent.
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  // A whole number of at least 0.
  Result<std::uint64_t> required_id(std::string_view key, std::string_view expected) const;

  // The invalid-arguments text for `key`.
  Error invalid(std::string_view key, std::string_view detail) const;

 private:
  const nlohmann::json* find(std::string_view key) const;
  Result<std::string> text(std::string_view key, const nlohmann::json& value) const;

  std::string_view command_;
  const nlohmann::json& args_;
};

}  // namespace casement
