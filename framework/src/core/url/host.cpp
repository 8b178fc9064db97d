#include "host.hpp"

#include <algorithm>
#include <array>

#include "idna.hpp"
#include "percent_encoding.hpp"

namespace casement::url {

namespace {

constexpr std::string_view kForbiddenHostCodePoints{"\0\t\n\r #/:<>?@[\\]^|", 17};

// Bit 1: forbidden host code point; bit 2: forbidden domain code point.
constexpr std::array<unsigned char, 256> kHostCodePointFlags = [] {
  std::array<unsigned char, 256> flags{};
  for (char c : kForbiddenHostCodePoints) flags[static_cast<unsigned char>(c)] = 3;
  for (int b = 0; b <= 0x1F; ++b) flags[b] |= 2;
  flags['%'] |= 2;
  flags[0x7F] |= 2;
  return flags;
}();

}  // namespace

bool is_forbidden_host_code_point(char c) {
  return (kHostCodePointFlags[static_cast<unsigned char>(c)] & 1) != 0;
}

bool is_forbidden_domain_code_point(char c) {
  return (kHostCodePointFlags[static_cast<unsigned char>(c)] & 2) != 0;
}

namespace {

void fail(HostFailure* failure, std::string_view kind) {
  if (failure != nullptr) failure->kind = kind;
}

// Domain to ASCII for an ASCII domain none of whose labels starts with "xn--",
// where it is plain lower-casing; nothing for any other domain. Sets
// `forbidden` when the result holds a forbidden domain code point.
std::optional<std::string> lowercase_plain_ascii_domain(std::string_view domain,
                                                        bool& forbidden) {
  std::string result(domain);
  std::size_t label_start = 0;
  unsigned flags = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    char& c = result[i];
    if (static_cast<unsigned char>(c) >= 0x80) return std::nullopt;
    c = ascii_lower(c);
    flags |= kHostCodePointFlags[static_cast<unsigned char>(c)];
    if (c == '.') {
      label_start = i + 1;
    } else if (i == label_start + 3 && c == '-' && result[i - 1] == '-' &&
               result[i - 2] == 'n' && result[i - 3] == 'x') {
      return std::nullopt;
    }
  }
  forbidden = (flags & 2) != 0;
  return result;
}

// The IPv4 number parser (validation errors are not reported).
std::optional<std::uint64_t> ipv4_number_parser(std::string_view input) {
  // 1. If input is the empty string, then return failure.
  if (input.empty()) return std::nullopt;
  // 2. Let R be 10.
  int radix = 10;
  // 3. Hexadecimal prefix.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    // 4. Octal prefix.
    input.remove_prefix(1);
    radix = 8;
  }
  // 5. If input is the empty string, then return 0.
  if (input.empty()) return 0;
  // 6. If input contains a code point that is not a radix-R digit, then return failure.
  // 7. Let output be the mathematical integer value of input in radix R (saturated).
  std::uint64_t output = 0;
  for (char c : input) {
    int digit;
    if (radix == 16) {
      if (!is_ascii_hex_digit(c)) return std::nullopt;
      digit = hex_value(c);
    } else {
      if (!is_ascii_digit(c) || c - '0' >= radix) return std::nullopt;
      digit = c - '0';
    }
    if (output < (std::uint64_t{1} << 40)) {
      output = output * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    }
  }
  return output;
}

}  // namespace

std::optional<std::string> host_parser(std::string_view input, bool is_opaque,
                                       HostFailure* failure) {
  // 1. IPv6 address between brackets.
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) {
      fail(failure, "unclosed IPv6 address");
      return std::nullopt;
    }
    auto address = ipv6_parser(input.substr(1, input.size() - 2));
    if (!address) {
      fail(failure, "invalid IPv6 address");
      return std::nullopt;
    }
    return "[" + ipv6_serializer(*address) + "]";
  }
  // 2. If isOpaque is true, then return the result of opaque-host parsing input.
  if (is_opaque) {
    auto host = opaque_host_parser(input);
    if (!host) fail(failure, "invalid host character");
    return host;
  }
  // 4. Let domain be the result of running UTF-8 decode without BOM on the
  //    percent-decoding of input.
  std::string decoded;
  std::string_view domain = input;
  if (input.find('%') != std::string_view::npos) {
    decoded = percent_decode(input);
    domain = decoded;
  }
  if (!is_valid_utf8(domain)) {
    decoded = to_valid_utf8(domain);
    domain = decoded;
  }
  // 5. Let asciiDomain be the result of running domain to ASCII with domain and false.
  auto ascii_domain = domain_to_ascii(domain, false);
  // 6. If asciiDomain is failure, then return failure.
  if (!ascii_domain) {
    bool forbidden = std::any_of(domain.begin(), domain.end(), is_forbidden_domain_code_point);
    fail(failure, forbidden ? "invalid domain character" : "invalid domain");
    return std::nullopt;
  }
  // 7. If asciiDomain ends in a number, then return the result of IPv4 parsing asciiDomain.
  if (ends_in_a_number(*ascii_domain)) {
    auto address = ipv4_parser(*ascii_domain);
    if (!address) {
      fail(failure, "invalid IPv4 address");
      return std::nullopt;
    }
    return ipv4_serializer(*address);
  }
  // 8. Return asciiDomain.
  return ascii_domain;
}

std::optional<std::string> domain_to_ascii(std::string_view domain, bool be_strict) {
  // 1. UTS #46 ToASCII; for an ASCII domain without "xn--" labels that is lower-casing.
  std::optional<std::string> result;
  bool forbidden = false;
  if (!be_strict) result = lowercase_plain_ascii_domain(domain, forbidden);
  if (!result) {
    result = uts46_to_ascii(domain);
    forbidden = result && std::any_of(result->begin(), result->end(),
                                      is_forbidden_domain_code_point);
  }
  // 2. If result is a failure value, then return failure.
  if (!result) return std::nullopt;
  // 3. If result is the empty string, then return failure.
  if (result->empty()) return std::nullopt;
  // 4. If result contains a forbidden domain code point, then return failure.
  if (forbidden) return std::nullopt;
  return result;
}

bool ends_in_a_number(std::string_view input) {
  // 1-2. Split on "."; drop one trailing empty part unless it is the only one.
  if (!input.empty() && input.back() == '.') {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  // 3. Let last be the last item in parts.
  auto dot = input.rfind('.');
  std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  // 4. If last is non-empty and contains only ASCII digits, then return true.
  if (!last.empty() && std::all_of(last.begin(), last.end(), is_ascii_digit)) return true;
  // 5. If parsing last as an IPv4 number does not return failure, then return true.
  return ipv4_number_parser(last).has_value();
}

std::optional<std::uint32_t> ipv4_parser(std::string_view input) {
  // 1-2. Split on "."; a trailing empty part is dropped when there are others.
  std::string_view parts[5];
  std::size_t count = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= input.size(); ++i) {
    if (i == input.size() || input[i] == '.') {
      if (count == 5) return std::nullopt;
      parts[count++] = input.substr(start, i - start);
      start = i + 1;
    }
  }
  if (parts[count - 1].empty() && count > 1) --count;
  // 3. If parts's size is greater than 4, then return failure.
  if (count > 4) return std::nullopt;
  // 4-5. Parse each part as an IPv4 number.
  std::uint64_t numbers[4];
  for (std::size_t i = 0; i < count; ++i) {
    auto n = ipv4_number_parser(parts[i]);
    if (!n) return std::nullopt;
    numbers[i] = *n;
  }
  // 7. If any item in numbers but the last is greater than 255, then return failure.
  for (std::size_t i = 0; i + 1 < count; ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  // 8. If the last item is greater than or equal to 256^(5 - size), then return failure.
  std::uint64_t limit = std::uint64_t{1} << (8 * (5 - count));
  if (numbers[count - 1] >= limit) return std::nullopt;
  // 9-12. Combine.
  std::uint64_t ipv4 = numbers[count - 1];
  for (std::size_t i = 0; i + 1 < count; ++i) ipv4 += numbers[i] << (8 * (3 - i));
  return static_cast<std::uint32_t>(ipv4);
}

std::optional<Ipv6Address> ipv6_parser(std::string_view input) {
  // 1-4. address, pieceIndex, compress, pointer.
  Ipv6Address address{};
  std::size_t piece_index = 0;
  std::optional<std::size_t> compress;
  std::size_t pointer = 0;
  auto c = [&]() -> int { return pointer < input.size() ? input[pointer] : -1; };
  auto remaining_at = [&](std::size_t k) -> int {
    return pointer + k < input.size() ? input[pointer + k] : -1;
  };
  // 5. Leading "::".
  if (c() == ':') {
    if (remaining_at(1) != ':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  // 6. While c is not the EOF code point.
  while (c() != -1) {
    // 6.1. If pieceIndex is 8, then return failure.
    if (piece_index == 8) return std::nullopt;
    // 6.2. Compression.
    if (c() == ':') {
      if (compress) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    // 6.3. value and length.
    unsigned value = 0;
    std::size_t length = 0;
    // 6.4. Up to four hex digits.
    while (length < 4 && c() != -1 && is_ascii_hex_digit(static_cast<char>(c()))) {
      value = value * 0x10 + static_cast<unsigned>(hex_value(static_cast<char>(c())));
      ++pointer;
      ++length;
    }
    // 6.5. Embedded IPv4 address.
    if (c() == '.') {
      if (length == 0) return std::nullopt;
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      std::size_t numbers_seen = 0;
      while (c() != -1) {
        std::optional<unsigned> ipv4_piece;
        if (numbers_seen > 0) {
          if (c() == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (c() == -1 || !is_ascii_digit(static_cast<char>(c()))) return std::nullopt;
        while (c() != -1 && is_ascii_digit(static_cast<char>(c()))) {
          unsigned number = static_cast<unsigned>(c() - '0');
          if (!ipv4_piece) {
            ipv4_piece = number;
          } else if (*ipv4_piece == 0) {
            return std::nullopt;
          } else {
            *ipv4_piece = *ipv4_piece * 10 + number;
          }
          if (*ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        address[piece_index] =
            static_cast<std::uint16_t>(address[piece_index] * 0x100 + *ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    }
    // 6.6. Separator.
    if (c() == ':') {
      ++pointer;
      if (c() == -1) return std::nullopt;
    } else if (c() != -1) {
      return std::nullopt;
    }
    // 6.7-6.8.
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  // 7. Move the pieces after the compression to the end.
  if (compress) {
    std::size_t swaps = piece_index - *compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[*compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    // 8. Without compression there must be eight pieces.
    return std::nullopt;
  }
  return address;
}

std::optional<std::string> opaque_host_parser(std::string_view input) {
  // 1. If input contains a forbidden host code point, then return failure.
  if (std::any_of(input.begin(), input.end(), is_forbidden_host_code_point)) {
    return std::nullopt;
  }
  // 4. Return the UTF-8 percent-encoding of input using the C0 control percent-encode set.
  std::string out;
  out.reserve(input.size());
  utf8_percent_encode(input, kC0ControlSet, out);
  return out;
}

std::string ipv4_serializer(std::uint32_t address) {
  std::string output;
  for (int i = 3; i >= 0; --i) {
    output += std::to_string((address >> (8 * i)) & 0xFF);
    if (i != 0) output += '.';
  }
  return output;
}

std::string ipv6_serializer(const Ipv6Address& address) {
  // 2. compress: the first longest run of two or more 0 pieces.
  std::optional<std::size_t> compress;
  std::size_t best_length = 1;
  for (std::size_t i = 0; i < 8;) {
    if (address[i] != 0) {
      ++i;
      continue;
    }
    std::size_t j = i;
    while (j < 8 && address[j] == 0) ++j;
    if (j - i > best_length) {
      best_length = j - i;
      compress = i;
    }
    i = j;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string output;
  bool ignore0 = false;
  for (std::size_t piece_index = 0; piece_index < 8; ++piece_index) {
    if (ignore0 && address[piece_index] == 0) continue;
    ignore0 = false;
    if (compress == piece_index) {
      output += piece_index == 0 ? "::" : ":";
      ignore0 = true;
      continue;
    }
    unsigned piece = address[piece_index];
    char digits[4];
    int n = 0;
    do {
      digits[n++] = kHex[piece & 0xF];
      piece >>= 4;
    } while (piece != 0);
    while (n > 0) output += digits[--n];
    if (piece_index != 7) output += ':';
  }
  return output;
}

}  // namespace casement::url
