/*
 * Turns the JSON arguments of a command into typed values and words the errors given when they
 * don't fit. ArgReader looks a key up in its arguments, checks the JSON type and returns either
 * the value or an Error that names both key and command. The free functions build that text in
 * layers: describe_json_value says what was found, invalid_type adds what was expected, and
 * invalid_args puts the key and command in front. Nothing here throws on a wrong type, because
 * each conversion follows a check of the type.
 */
#include <casement/args.hpp>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace casement {

namespace {

// Plain decimal notation of the shortest text that reads back as `value`,
// never with an exponent, always with a decimal point: 1.0, 0.0001, 1e21
// as 1000000000000000000000.0.
std::string plain_decimal(double value) {
  // NaN and the infinities have no digits or exponent to rearrange, so they leave before the
  // parsing below.
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
  char buffer[64];
  // Without a precision, to_chars gives the shortest text that reads back as the same double. That
  // is at most 24 characters, as in -1.7976931348623157e+308, so the buffer has room to spare.
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "?";
  std::string scientific(buffer, end);  // "-d.ddde+XX"
  std::string sign;
  if (scientific.front() == '-') {
    sign = "-";
    scientific.erase(0, 1);
  }
  auto e = scientific.find('e');
  // atoi accepts the sign that scientific notation always writes, so "+21" gives 21 and "-04"
  // gives -4.
  int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // The value is 0.digits × 10^(exponent + 1).
  int point = exponent + 1;
  std::string text;
  // The point lies before the first digit. For 0.0001 the text is 1e-04, so point is -3 and three
  // zeros go between "0." and "1".
  if (point <= 0) {
    text = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    text = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    // The point falls inside the digits: 12.5 is 1.25e+01, so digits is "125", point is 2 and the
    // cut gives "12" and "5".
    text = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return sign + text;
}

// Quoted with the escapes a debug print uses: \" \\ \n \r \t \0, and
// \u{hex} for the other control characters; everything else as it is.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
    // The cast to unsigned matters where char is signed: bytes from 0x80 up would be negative and
    // pass for control characters below 0x20.
    auto byte = static_cast<unsigned char>(text[i]);
    switch (byte) {
      case '"': out += "\\\""; continue;
      case '\\': out += "\\\\"; continue;
      case '\n': out += "\\n"; continue;
      case '\r': out += "\\r"; continue;
      case '\t': out += "\\t"; continue;
      case '\0': out += "\\0"; continue;
      default: break;
    }
    unsigned code = 0;
    if (byte < 0x20 || byte == 0x7f) {
      code = byte;
    } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
      code = static_cast<unsigned char>(text[++i]);  // C1 control, U+0080..U+009F
    } else {
      out += static_cast<char>(byte);
      continue;
    }
    char escape[16];
    std::snprintf(escape, sizeof escape, "\\u{%x}", code);
    out += escape;
  }
  return out + "\"";
}

}  // namespace

std::string describe_json_value(const nlohmann::json& found) {
  using Type = nlohmann::json::value_t;
  // Signed and unsigned integers are separate JSON types here and are read at their own width, so
  // values above the int64 maximum still print correctly. Arrays and objects are named by kind
  // only, without their contents.
  switch (found.type()) {
    case Type::null:
    case Type::discarded:
      return "null";
    case Type::boolean:
      return found.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(found.get<std::int64_t>()) + "`";
    case Type::number_unsigned:
      return "integer `" + std::to_string(found.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + plain_decimal(found.get<double>()) + "`";
    case Type::string:
      return "string " + quoted(found.get_ref<const std::string&>());
    case Type::array:
      return "sequence";
    case Type::object:
      return "map";
    case Type::binary:
      return "byte array";
  }
  return "value";
}

std::string invalid_type(const nlohmann::json& found, std::string_view expected) {
  return "invalid type: " + describe_json_value(found) + ", expected " + std::string(expected);
}

std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return text;
}

// The command appears twice in the result: for key `id` of command `open` it reads "invalid args
// `id` for command `open`: command open missing required key id".
std::string missing_required_key(std::string_view command, std::string_view key) {
  std::string detail = "command ";
  detail.append(command).append(" missing required key ").append(key);
  return invalid_args(command, key, detail);
}

// Gives a pointer into the arguments, not a copy. Arguments that are no object count as having no
// keys, so a required key is then reported as missing.
const nlohmann::json* ArgReader::find(std::string_view key) const {
  if (!args_.is_object()) return nullptr;
  auto found = args_.find(key);
  return found == args_.end() ? nullptr : &*found;
}

// Only presence is checked. A key whose value is null passes here and is refused later by the
// typed read, as "invalid type: null, expected a string".
Result<const nlohmann::json*> ArgReader::required(std::string_view key) const {
  const nlohmann::json* value = find(key);
  if (!value) return Error{missing_required_key(command_, key)};
  return value;
}

Result<std::string> ArgReader::text(std::string_view key, const nlohmann::json& value) const {
  if (!value.is_string()) return invalid(key, invalid_type(value, "a string"));
  return value.get<std::string>();
}

Result<std::string> ArgReader::required_text(std::string_view key) const {
  auto value = required(key);
  if (!value) return value.error();
  return text(key, *value.value());
}

Result<std::optional<std::string>> ArgReader::optional_text(std::string_view key) const {
  const nlohmann::json* value = find(key);
  // An absent key and an explicit null both give an empty optional; any other value that is not a
  // string is still an error.
  if (!value || value->is_null()) return std::optional<std::string>();
  auto read = text(key, *value);
  if (!read) return read.error();
  return std::optional<std::string>(std::move(read).value());
}

Result<std::uint64_t> ArgReader::required_id(std::string_view key, std::string_view expected) const {
  auto value = required(key);
  if (!value) return value.error();
  const nlohmann::json& found = *value.value();
  // An integer may be stored as signed even when it is not negative, so both forms are accepted.
  // -1 is refused, and so is 1.0, which is stored as floating point.
  if (!found.is_number_unsigned() && !(found.is_number_integer() && found.get<std::int64_t>() >= 0)) {
    return invalid(key, "expected " + std::string(expected));
  }
  return found.get<std::uint64_t>();
}

Error ArgReader::invalid(std::string_view key, std::string_view detail) const {
  return Error{invalid_args(command_, key, detail)};
}

}  // namespace casement
