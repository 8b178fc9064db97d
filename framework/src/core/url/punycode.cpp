/*
 * Converts between code points and Punycode text by the bootstring algorithm. ASCII characters are
 * copied first, then each remaining code point is written as a variable-length number that tells
 * how far to advance a combined counter of code point and insert position. Encoder and decoder
 * must go through the same sequence of bias values, so both rely on adapt and threshold, and a
 * change to either helper affects both directions.
 */
#include "punycode.hpp"

#include <cstdint>
#include <limits>

namespace casement::url {
namespace {

constexpr std::uint32_t kBase = 36;
constexpr std::uint32_t kTMin = 1;
constexpr std::uint32_t kTMax = 26;
constexpr std::uint32_t kSkew = 38;
constexpr std::uint32_t kDamp = 700;
constexpr std::uint32_t kInitialBias = 72;
constexpr std::uint32_t kInitialN = 128;
constexpr std::uint32_t kMax = std::numeric_limits<std::uint32_t>::max();

std::uint32_t adapt(std::uint32_t delta, std::uint32_t num_points, bool first_time) {
  delta = first_time ? delta / kDamp : delta / 2;
  delta += delta / num_points;
  std::uint32_t k = 0;
  while (delta > ((kBase - kTMin) * kTMax) / 2) {
    delta /= kBase - kTMin;
    k += kBase;
  }
  return k + (((kBase - kTMin + 1) * delta) / (delta + kSkew));
}

char encode_digit(std::uint32_t d) {
  return static_cast<char>(d < 26 ? 'a' + d : '0' + (d - 26));
}

std::optional<std::uint32_t> decode_digit(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint32_t>(c - '0') + 26;
  if (c >= 'A' && c <= 'Z') return static_cast<std::uint32_t>(c - 'A');
  if (c >= 'a' && c <= 'z') return static_cast<std::uint32_t>(c - 'a');
  return std::nullopt;
}

// Keeps k - bias within kTMin..kTMax. A digit below the threshold ends a number, so encoder and
// decoder must compute the same one at each position.
std::uint32_t threshold(std::uint32_t k, std::uint32_t bias) {
  if (k <= bias) return kTMin;
  if (k >= bias + kTMax) return kTMax;
  return k - bias;
}

}  // namespace

std::optional<std::string> punycode_encode(std::u32string_view input) {
  std::string output;
  for (char32_t c : input) {
    if (c < 0x80) output += static_cast<char>(c);
  }
  const auto basic_count = static_cast<std::uint32_t>(output.size());
  std::uint32_t h = basic_count;
  if (basic_count > 0) output += '-';
  std::uint32_t n = kInitialN;
  std::uint32_t delta = 0;
  std::uint32_t bias = kInitialBias;
  const auto length = static_cast<std::uint32_t>(input.size());
  while (h < length) {
    // h counts the code points already written, all of them below n, so while h < length at least
    // one code point >= n remains and m is found.
    std::uint32_t m = kMax;
    for (char32_t c : input) {
      if (c >= n && c < m) m = c;
    }
    // Tests by division before multiplying, since the product itself could wrap around.
    if (m - n > (kMax - delta) / (h + 1)) return std::nullopt;
    delta += (m - n) * (h + 1);
    n = m;
    for (char32_t c : input) {
      if (c < n) {
        if (++delta == 0) return std::nullopt;
      }
      if (c == n) {
        // For "bücher", delta is 124 * 6 = 744 plus 1 for the "b" before the "ü". 745 gives the
        // digits 10, 21 and 0, so the result is "bcher-kva".
        std::uint32_t q = delta;
        for (std::uint32_t k = kBase;; k += kBase) {
          std::uint32_t t = threshold(k, bias);
          if (q < t) break;
          output += encode_digit(t + (q - t) % (kBase - t));
          q = (q - t) / (kBase - t);
        }
        output += encode_digit(q);
        bias = adapt(delta, h + 1, h == basic_count);
        delta = 0;
        ++h;
      }
    }
    ++delta;
    ++n;
  }
  return output;
}

std::optional<std::u32string> punycode_decode(std::string_view input) {
  std::u32string output;
  // The last "-" is the delimiter, as the ASCII part may contain hyphens itself. A leading "-"
  // leaves basic_end at 0 and then fails as a digit.
  std::size_t basic_end = input.rfind('-');
  if (basic_end == std::string_view::npos) basic_end = 0;
  for (std::size_t i = 0; i < basic_end; ++i) {
    if (static_cast<unsigned char>(input[i]) >= 0x80) return std::nullopt;
    output += static_cast<char32_t>(input[i]);
  }
  std::uint32_t n = kInitialN;
  std::uint32_t i = 0;
  std::uint32_t bias = kInitialBias;
  for (std::size_t in = basic_end > 0 ? basic_end + 1 : 0; in < input.size();) {
    std::uint32_t old_i = i;
    std::uint32_t w = 1;
    for (std::uint32_t k = kBase;; k += kBase) {
      if (in >= input.size()) return std::nullopt;
      auto digit = decode_digit(input[in++]);
      if (!digit) return std::nullopt;
      if (*digit > (kMax - i) / w) return std::nullopt;
      i += *digit * w;
      std::uint32_t t = threshold(k, bias);
      if (*digit < t) break;
      if (w > kMax / (kBase - t)) return std::nullopt;
      w *= kBase - t;
    }
    const auto count = static_cast<std::uint32_t>(output.size() + 1);
    bias = adapt(i - old_i, count, old_i == 0);
    if (i / count > kMax - n) return std::nullopt;
    // i holds code point steps and position together: in "bcher-kva" it is 745 with count 6, so n
    // grows by 124 to 252 ("ü") and the position is 1.
    n += i / count;
    i %= count;
    if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
    output.insert(output.begin() + i, static_cast<char32_t>(n));
    // Moves past the inserted character, so that a following zero delta places the same code point
    // right after it.
    ++i;
  }
  return output;
}

}  // namespace casement::url
