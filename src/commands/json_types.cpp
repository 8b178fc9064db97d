/*
 * Builds the text of type errors from a JSON value. invalid_type wraps what describe_json_value
 * returns, which depends on the stored type: floating-point numbers go through plain_decimal and
 * strings through quoted, while arrays and objects are named without their contents. Nothing is
 * kept between calls.
 */
#include "json_types.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

namespace velto {

namespace {

// Plain decimal notation of the shortest text that reads back as `value`,
// never with an exponent, always with a decimal point: 1.0, 0.0001, 1e21
// as 1000000000000000000000.0.
std::string plain_decimal(double value) {
  // Infinities and NaN have no exponent part, so they must leave before the search for 'e' below.
  if (!std::isfinite(value)) return std::isnan(value) ? "NaN" : (value < 0 ? "-inf" : "inf");
  char buffer[64];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  if (error != std::errc()) return "?";
  std::string scientific(buffer, end);  // "-d.ddde+XX"
  std::string sign;
  if (scientific.front() == '-') {
    sign = "-";
    scientific.erase(0, 1);
  }
  // Scientific notation always has an 'e', and atoi takes the sign and leading zero after it:
  // "1e-04" gives -4.
  auto e = scientific.find('e');
  int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string digits;
  for (char c : scientific.substr(0, e)) {
    if (c != '.') digits += c;
  }
  // The value is 0.digits × 10^(exponent + 1).
  int point = exponent + 1;
  std::string text;
  // 0.0001 arrives as "1e-04": digits "1" and point -3, so three zeros go between "0." and the
  // digit.
  if (point <= 0) {
    text = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (static_cast<std::size_t>(point) >= digits.size()) {
    // 1e21 has one digit and point 22, so 21 zeros follow it; zero itself comes out as "0.0".
    text = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0') + ".0";
  } else {
    // 12.5 arrives as "1.25e+01": digits "125" and point 2 split into "12" and "5".
    text = digits.substr(0, static_cast<std::size_t>(point)) + "." + digits.substr(static_cast<std::size_t>(point));
  }
  return sign + text;
}

// Quoted with the escapes a debug print uses: \" \\ \n \r \t \0, and
// \u{hex} for the other control characters; everything else as it is.
std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (std::size_t i = 0; i < text.size(); ++i) {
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
  switch (found.type()) {
    case Type::null:
    case Type::discarded:
      return "null";
    case Type::boolean:
      return found.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + std::to_string(found.get<std::int64_t>()) + "`";
    // Kept apart from the signed case so that values above the signed 64-bit maximum print
    // unchanged, such as 18446744073709551615.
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

}  // namespace velto
