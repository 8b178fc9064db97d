/*
 * Percent-encodes and decodes bytes, and checks, repairs, decodes and writes UTF-8. The encode
 * sets are 256-entry tables built by make_set, most of them on top of an earlier one, and
 * utf8_percent_encode looks up each byte in the table its caller passes. For UTF-8,
 * valid_sequence_length decides whether a sequence is well formed and invalid_sequence_length says
 * how far to skip when it is not. utf8_to_code_points makes no such check, so doubtful text has to
 * pass is_valid_utf8 or to_valid_utf8 first.
 */
#include "percent_encoding.hpp"

#include <casement/url/percent_encode.hpp>

namespace casement::url {
namespace {

constexpr EncodeSet make_set(std::string_view extra, const EncodeSet* base) {
  EncodeSet set{};
  for (int b = 0; b < 256; ++b) {
    if (base != nullptr) {
      set[b] = (*base)[b];
    } else {
      set[b] = b < 0x20 || b > 0x7E;  // C0 controls and everything above "~"
    }
  }
  for (char c : extra) set[static_cast<unsigned char>(c)] = true;
  return set;
}

}  // namespace

// The order of these definitions matters: objects in one source file are initialised from top to
// bottom, so a set moved above its base could copy a table that is not filled in yet.
const EncodeSet kC0ControlSet = make_set("", nullptr);
const EncodeSet kFragmentSet = make_set(" \"<>`", &kC0ControlSet);
const EncodeSet kQuerySet = make_set(" \"#<>", &kC0ControlSet);
const EncodeSet kSpecialQuerySet = make_set("'", &kQuerySet);
const EncodeSet kPathSet = make_set("?^`{}", &kQuerySet);
const EncodeSet kUserinfoSet = make_set("/:;=@[\\]^|", &kPathSet);
// This is the first set that holds "%". With the sets above, an existing "%20" passes through
// unchanged; with this one it becomes "%2520".
const EncodeSet kComponentSet = make_set("$%&+,", &kUserinfoSet);
const EncodeSet kFormUrlencodedSet = make_set("!'()~", &kComponentSet);

void utf8_percent_encode(std::string_view input, const EncodeSet& set, std::string& out,
                         bool space_as_plus) {
  // Runs of bytes that stay as they are go in with one append.
  std::size_t i = 0;
  while (i < input.size()) {
    std::size_t run_end = i;
    // With space_as_plus a space ends the run even if the set does not contain it, so "a b" gives
    // "a+b" with every set.
    while (run_end < input.size() && !set[static_cast<unsigned char>(input[run_end])] &&
           !(space_as_plus && input[run_end] == ' ')) {
      ++run_end;
    }
    out.append(input.data() + i, run_end - i);
    if (run_end == input.size()) break;
    auto byte = static_cast<unsigned char>(input[run_end]);
    if (space_as_plus && byte == ' ') {
      out += '+';
    } else {
      append_percent_encoded_byte(byte, out);
    }
    i = run_end + 1;
  }
}

std::string percent_decode(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    char c = input[i];
    // Both digits must lie inside the input, so a "%" in "%4" or "%zz" is copied as it stands.
    // Output is not scanned again: "%2541" decodes to "%41", not to "A".
    if (c == '%' && i + 2 < input.size() && is_ascii_hex_digit(input[i + 1]) &&
        is_ascii_hex_digit(input[i + 2])) {
      out += static_cast<char>(hex_value(input[i + 1]) * 16 + hex_value(input[i + 2]));
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

namespace {

// Length of the well-formed UTF-8 sequence at `i`, or 0 when ill-formed.
std::size_t valid_sequence_length(std::string_view s, std::size_t i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  if (b0 < 0x80) return 1;
  // Past the end this yields -1, which fails every range test below, so a truncated sequence
  // counts as ill-formed without a separate length check.
  auto at = [&](std::size_t k) -> int {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1;
  };
  auto cont = [](int b) { return b >= 0x80 && b <= 0xBF; };
  if (b0 >= 0xC2 && b0 <= 0xDF) return cont(at(1)) ? 2 : 0;
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    int b1 = at(1);
    // The second byte carries the extra limits: after E0 it must be at least A0 (no overlong
    // forms), and after ED at most 9F (no surrogates). F0 and F4 below likewise rule out overlong
    // forms and values above U+10FFFF.
    int lo = b0 == 0xE0 ? 0xA0 : 0x80;
    int hi = b0 == 0xED ? 0x9F : 0xBF;
    if (b1 < lo || b1 > hi) return 0;
    return cont(at(2)) ? 3 : 0;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    int b1 = at(1);
    int lo = b0 == 0xF0 ? 0x90 : 0x80;
    int hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (b1 < lo || b1 > hi) return 0;
    return cont(at(2)) && cont(at(3)) ? 4 : 0;
  }
  return 0;
}

// Length of the maximal ill-formed subpart at `i` (always at least 1).
std::size_t invalid_sequence_length(std::string_view s, std::size_t i) {
  auto b0 = static_cast<unsigned char>(s[i]);
  auto at = [&](std::size_t k) -> int {
    return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : -1;
  };
  auto cont = [](int b) { return b >= 0x80 && b <= 0xBF; };
  std::size_t need = 0;
  int lo = 0x80, hi = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  std::size_t len = 1;
  int b1 = at(1);
  // A bad second byte is not swallowed, because it may start a sequence of its own. E2 82 41 gives
  // length 2 and leaves the "A", while ED A0 80 is skipped one byte at a time and yields three
  // U+FFFD.
  if (b1 < lo || b1 > hi) return 1;
  ++len;
  for (std::size_t k = 2; k <= need && cont(at(k)); ++k) ++len;
  return len;
}

}  // namespace

bool is_valid_utf8(std::string_view input) {
  std::size_t i = 0;
  while (i < input.size() && static_cast<unsigned char>(input[i]) < 0x80) ++i;
  while (i < input.size()) {
    if (static_cast<unsigned char>(input[i]) < 0x80) {
      ++i;
      continue;
    }
    std::size_t n = valid_sequence_length(input, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

std::string to_valid_utf8(std::string_view input) {
  std::string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size();) {
    std::size_t n = valid_sequence_length(input, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      i += invalid_sequence_length(input, i);
    } else {
      out.append(input.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::u32string utf8_to_code_points(std::string_view input) {
  std::u32string out;
  out.reserve(input.size());
  for (std::size_t i = 0; i < input.size();) {
    auto b0 = static_cast<unsigned char>(input[i]);
    // The lead byte alone decides the length, which holds only for valid input. E2 82 AC starts
    // with 0x02, grows to 0x82 and ends as 0x20AC.
    std::size_t n = b0 < 0x80 ? 1 : b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
    char32_t cp = n == 1 ? b0 : n == 2 ? (b0 & 0x1F) : n == 3 ? (b0 & 0x0F) : (b0 & 0x07);
    for (std::size_t k = 1; k < n && i + k < input.size(); ++k) {
      cp = (cp << 6) | (static_cast<unsigned char>(input[i + k]) & 0x3F);
    }
    out += cp;
    i += n;
  }
  return out;
}

// Picks the shortest form for the value and does not reject surrogates or values above 0x10FFFF,
// so callers must pass a scalar value.
void append_utf8(char32_t cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace casement::url

namespace casement::url {

std::string percent_encode(std::string_view bytes, Keep keep) {
  std::string encoded;
  encoded.reserve(bytes.size());
  for (char c : bytes) {
    auto byte = static_cast<unsigned char>(c);
    // Works on raw bytes with a fixed keep list instead of an EncodeSet, so the input need not be
    // UTF-8.
    bool kept = is_ascii_alphanumeric(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
                (c == '/' && keep == Keep::unreserved_and_slash);
    if (kept) {
      encoded += c;
    } else {
      append_percent_encoded_byte(byte, encoded);
    }
  }
  return encoded;
}

}  // namespace casement::url
