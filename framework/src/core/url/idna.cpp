#include "idna.hpp"

#include <idn2.h>
#include <unictype.h>
#include <uninorm.h>

#include <cstdlib>
#include <vector>
#include <memory>
#include <unordered_map>

#include "percent_encoding.hpp"
#include "punycode.hpp"

// UTS #46 processing. libidn2 supplies the mapping table (through a lookup of
// one code point at a time) and libunistring the Unicode properties and NFC;
// the label checks follow UTS #46 section 4.1 with the URL Standard's flags,
// which are looser than the IDNA2008 checks that libidn2's lookup applies.

namespace casement::url {
namespace {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};

constexpr char32_t kZeroWidthNonJoiner = 0x200C;
constexpr char32_t kZeroWidthJoiner = 0x200D;
constexpr int kViramaCombiningClass = 9;

// The four deviation characters, which non-transitional processing keeps.
bool is_deviation(char32_t c) {
  return c == 0xDF || c == 0x3C2 || c == kZeroWidthNonJoiner || c == kZeroWidthJoiner;
}

// Entries of the IDNA mapping table that changed after the Unicode version
// of libidn2's table: capital letters whose lower case is now their mapping,
// and Hangul fillers and format characters that are now ignored.
std::optional<std::u32string> changed_mapping(char32_t c) {
  if (c == 0x1E9E) return std::u32string(1, 0xDF);  // capital sharp s
  if (c >= 0x10A0 && c <= 0x10C5) return std::u32string(1, c - 0x10A0 + 0x2D00);  // Georgian
  if (c == 0x10C7) return std::u32string(1, 0x2D27);
  if (c == 0x10CD) return std::u32string(1, 0x2D2D);
  if (c == 0x04C0) return std::u32string(1, 0x04CF);  // Cyrillic palochka
  if (c == 0x2132) return std::u32string(1, 0x214E);  // turned capital F
  if (c == 0x2183) return std::u32string(1, 0x2184);  // reversed Roman numeral
  if (c == 0x115F || c == 0x1160 || c == 0x3164 || c == 0xFFA0) return std::u32string();
  if (c == 0x17B4 || c == 0x17B5) return std::u32string();
  if (c >= 0x1D173 && c <= 0x1D17A) return std::u32string();
  // CJK compatibility ideographs once disallowed, now mapped to their unified forms.
  switch (c) {
    case 0x2F868: return std::u32string(1, 0x36FC);
    case 0x2F874: return std::u32string(1, 0x5F53);
    case 0x2F91F: return std::u32string(1, 0x243AB);
    case 0x2F95F: return std::u32string(1, 0x7AEE);
    case 0x2F9BF: return std::u32string(1, 0x45D7);
    default: break;
  }
  return std::nullopt;
}

// libidn2's output for one code point: ASCII labels, "xn--" ones Punycode-encoded.
std::optional<std::u32string> decode_lookup_output(std::string_view ascii) {
  std::u32string out;
  std::size_t start = 0;
  while (start <= ascii.size()) {
    std::size_t end = ascii.find('.', start);
    if (end == std::string_view::npos) end = ascii.size();
    std::string_view label = ascii.substr(start, end - start);
    if (start != 0) out += U'.';
    if (label.size() >= 4 && label.substr(0, 4) == "xn--") {
      auto decoded = punycode_decode(label.substr(4));
      if (!decoded) return std::nullopt;
      out += *decoded;
    } else {
      for (char c : label) out += static_cast<char32_t>(c);
    }
    start = end + 1;
  }
  return out;
}

// The UTS #46 mapping of one code point (section 4, step 1), or nothing when
// it is disallowed.
std::optional<std::u32string> map_code_point(char32_t c) {
  if (c < 0x80) {
    return std::u32string(1, c >= 'A' && c <= 'Z' ? c + 0x20 : c);
  }
  if (is_deviation(c)) return std::u32string(1, c);
  if (auto changed = changed_mapping(c)) return changed;
  // The "0" on each side keeps libidn2's label checks (leading combining mark,
  // hyphen at either end) from refusing a lone code point; no canonical
  // composition involves a digit.
  std::string utf8 = "0";
  append_utf8(c, utf8);
  utf8 += '0';
  char* output = nullptr;
  // Transitional lookup only differs from non-transitional mapping on the
  // deviations handled above, and it skips libidn2's IDNA2008 label checks.
  int rc = idn2_lookup_u8(reinterpret_cast<const uint8_t*>(utf8.c_str()),
                          reinterpret_cast<uint8_t**>(&output), IDN2_TRANSITIONAL);
  if (rc != IDN2_OK) return std::nullopt;
  std::unique_ptr<char, FreeDeleter> owned(output);
  auto mapped = decode_lookup_output(output);
  if (!mapped || mapped->size() < 2 || mapped->front() != U'0' || mapped->back() != U'0') {
    return std::nullopt;
  }
  return mapped->substr(1, mapped->size() - 2);
}

std::optional<std::u32string> to_nfc(std::u32string_view input) {
  if (input.empty()) return std::u32string();
  std::size_t length = 0;
  std::unique_ptr<uint32_t, FreeDeleter> result(
      u32_normalize(UNINORM_NFC, reinterpret_cast<const uint32_t*>(input.data()), input.size(),
                    nullptr, &length));
  if (!result) return std::nullopt;
  return std::u32string(reinterpret_cast<const char32_t*>(result.get()), length);
}

bool is_ascii(std::u32string_view label) {
  for (char32_t c : label) {
    if (c >= 0x80) return false;
  }
  return true;
}

// CONTEXTJ rules (RFC 5892, appendix A.1 and A.2).
bool satisfies_context_j(std::u32string_view label) {
  for (std::size_t i = 0; i < label.size(); ++i) {
    char32_t c = label[i];
    if (c != kZeroWidthNonJoiner && c != kZeroWidthJoiner) continue;
    if (i > 0 && uc_combining_class(label[i - 1]) == kViramaCombiningClass) continue;
    if (c == kZeroWidthJoiner) return false;
    // (Joining_Type:{L,D})(Joining_Type:T)*\u200C(Joining_Type:T)*(Joining_Type:{R,D})
    std::size_t before = i;
    while (before > 0 && uc_joining_type(label[before - 1]) == UC_JOINING_TYPE_T) --before;
    if (before == 0) return false;
    int left = uc_joining_type(label[before - 1]);
    if (left != UC_JOINING_TYPE_L && left != UC_JOINING_TYPE_D) return false;
    std::size_t after = i + 1;
    while (after < label.size() && uc_joining_type(label[after]) == UC_JOINING_TYPE_T) ++after;
    if (after == label.size()) return false;
    int right = uc_joining_type(label[after]);
    if (right != UC_JOINING_TYPE_R && right != UC_JOINING_TYPE_D) return false;
  }
  return true;
}

bool is_rtl_label(std::u32string_view label) {
  for (char32_t c : label) {
    int bidi = uc_bidi_class(c);
    if (bidi == UC_BIDI_R || bidi == UC_BIDI_AL || bidi == UC_BIDI_AN) return true;
  }
  return false;
}

// The six conditions of RFC 5893, section 2.
bool satisfies_bidi_rule(std::u32string_view label) {
  if (label.empty()) return true;
  // 1. The first character has Bidi property L, R or AL.
  int first = uc_bidi_class(label[0]);
  if (first != UC_BIDI_L && first != UC_BIDI_R && first != UC_BIDI_AL) return false;
  const bool rtl = first != UC_BIDI_L;
  // The last character that is not NSM.
  std::size_t end = label.size();
  while (end > 0 && uc_bidi_class(label[end - 1]) == UC_BIDI_NSM) --end;
  if (end == 0) return false;
  int last = uc_bidi_class(label[end - 1]);
  bool has_en = false;
  bool has_an = false;
  for (char32_t c : label) {
    int bidi = uc_bidi_class(c);
    has_en |= bidi == UC_BIDI_EN;
    has_an |= bidi == UC_BIDI_AN;
    bool allowed_in_both = bidi == UC_BIDI_EN || bidi == UC_BIDI_ES || bidi == UC_BIDI_CS ||
                           bidi == UC_BIDI_ET || bidi == UC_BIDI_ON || bidi == UC_BIDI_BN ||
                           bidi == UC_BIDI_NSM;
    if (rtl) {
      // 2. Characters allowed in an RTL label.
      if (!allowed_in_both && bidi != UC_BIDI_R && bidi != UC_BIDI_AL && bidi != UC_BIDI_AN) {
        return false;
      }
    } else if (!allowed_in_both && bidi != UC_BIDI_L) {
      // 5. Characters allowed in an LTR label.
      return false;
    }
  }
  if (rtl) {
    // 3. End of an RTL label. 4. EN and AN do not mix.
    if (last != UC_BIDI_R && last != UC_BIDI_AL && last != UC_BIDI_EN && last != UC_BIDI_AN) {
      return false;
    }
    return !(has_en && has_an);
  }
  // 6. End of an LTR label.
  return last == UC_BIDI_L || last == UC_BIDI_EN;
}

// Validity criteria (UTS #46 section 4.1) with CheckHyphens=false and
// CheckJoiners=true; CheckBidi is applied across the domain afterwards.
bool is_valid_label(std::u32string_view label, bool from_punycode) {
  if (label.empty()) return true;
  // 1. The label is in NFC.
  if (from_punycode) {
    auto nfc = to_nfc(label);
    if (!nfc || *nfc != label) return false;
  }
  // 3. Without CheckHyphens, the label does not begin with "xn--".
  if (label.size() >= 4 && label.substr(0, 4) == U"xn--") return false;
  // 4. The label contains no U+002E FULL STOP.
  if (label.find(U'.') != std::u32string_view::npos) return false;
  // 5. The label does not begin with a combining mark.
  if (uc_is_general_category(label[0], UC_CATEGORY_M)) return false;
  // 6. Each code point is valid (or a deviation): it maps to itself.
  if (from_punycode) {
    for (char32_t c : label) {
      auto mapped = map_code_point(c);
      if (!mapped || mapped->size() != 1 || (*mapped)[0] != c) return false;
    }
  }
  // 7. CheckJoiners.
  return satisfies_context_j(label);
}

}  // namespace

namespace {
std::optional<std::string> process_and_encode(std::string_view domain);
}  // namespace

// Results are kept per thread for recently seen domains: mapping goes through
// libidn2 one code point at a time, and the same hosts come back again and again.
std::optional<std::string> uts46_to_ascii(std::string_view domain) {
  constexpr std::size_t kCacheLimit = 256;
  thread_local std::unordered_map<std::string, std::optional<std::string>> cache;
  std::string key(domain);
  if (auto hit = cache.find(key); hit != cache.end()) return hit->second;
  auto result = process_and_encode(domain);
  if (cache.size() >= kCacheLimit) cache.clear();
  cache.emplace(std::move(key), result);
  return result;
}

namespace {

std::optional<std::string> process_and_encode(std::string_view domain) {
  // 1. Map.
  std::u32string mapped;
  for (char32_t c : utf8_to_code_points(domain)) {
    auto m = map_code_point(c);
    if (!m) return std::nullopt;
    mapped += *m;
  }
  // 2. Normalize.
  auto normalized = to_nfc(mapped);
  if (!normalized) return std::nullopt;
  // 3. Break into labels. 4. Convert and validate.
  std::vector<std::u32string> labels;
  std::size_t start = 0;
  while (start <= normalized->size()) {
    std::size_t end = normalized->find(U'.', start);
    if (end == std::u32string::npos) end = normalized->size();
    std::u32string label = normalized->substr(start, end - start);
    start = end + 1;
    bool from_punycode = false;
    if (label.size() >= 4 && label.substr(0, 4) == U"xn--") {
      if (!is_ascii(label)) return std::nullopt;
      std::string ascii(label.begin() + 4, label.end());
      auto decoded = punycode_decode(ascii);
      if (!decoded || decoded->empty() || is_ascii(*decoded)) return std::nullopt;
      label = std::move(*decoded);
      from_punycode = true;
    }
    if (!is_valid_label(label, from_punycode)) return std::nullopt;
    labels.push_back(std::move(label));
  }
  // 8. CheckBidi: in a domain with an RTL label, every label meets RFC 5893.
  bool bidi_domain = false;
  for (const auto& label : labels) bidi_domain |= is_rtl_label(label);
  if (bidi_domain) {
    for (const auto& label : labels) {
      // All-ASCII labels are left alone, as current IDNA test data expects ("1.\u064A").
      if (!is_ascii(label) && !satisfies_bidi_rule(label)) return std::nullopt;
    }
  }
  // ToASCII step 2: encode each non-ASCII label.
  std::string result;
  for (std::size_t i = 0; i < labels.size(); ++i) {
    if (i != 0) result += '.';
    if (is_ascii(labels[i])) {
      for (char32_t c : labels[i]) result += static_cast<char>(c);
    } else {
      auto encoded = punycode_encode(labels[i]);
      if (!encoded) return std::nullopt;
      result += "xn--";
      result += *encoded;
    }
  }
  return result;
}

}  // namespace

}  // namespace casement::url
