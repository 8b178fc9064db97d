#pragma once
// Percent-encode sets, percent-encoding and -decoding, and UTF-8 helpers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace casement::url {

// A byte set: bytes 0x80..0xFF are always members (they only occur in UTF-8
// sequences of non-ASCII code points, which every set encodes).
using EncodeSet = std::array<bool, 256>;

extern const EncodeSet kC0ControlSet;
extern const EncodeSet kFragmentSet;
extern const EncodeSet kQuerySet;
extern const EncodeSet kSpecialQuerySet;
extern const EncodeSet kPathSet;
extern const EncodeSet kUserinfoSet;
extern const EncodeSet kComponentSet;
extern const EncodeSet kFormUrlencodedSet;

// Appends the UTF-8 percent-encoding of `input` (valid UTF-8) to `out`.
void utf8_percent_encode(std::string_view input, const EncodeSet& set, std::string& out,
                         bool space_as_plus = false);

inline void append_percent_encoded_byte(unsigned char byte, std::string& out) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '%';
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

std::string percent_decode(std::string_view input);

// Replaces every ill-formed UTF-8 sequence with U+FFFD, as decoding to
// scalar values and back does.
std::string to_valid_utf8(std::string_view input);
bool is_valid_utf8(std::string_view input);

// Decodes valid UTF-8 into code points.
std::u32string utf8_to_code_points(std::string_view input);
void append_utf8(char32_t code_point, std::string& out);

inline bool is_ascii_alpha(char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; }
inline bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }
inline bool is_ascii_hex_digit(char c) {
  return is_ascii_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f');
}
inline bool is_ascii_alphanumeric(char c) { return is_ascii_alpha(c) || is_ascii_digit(c); }
inline char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }
inline int hex_value(char c) {
  if (is_ascii_digit(c)) return c - '0';
  return (c | 0x20) - 'a' + 10;
}

}  // namespace casement::url
