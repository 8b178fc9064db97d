/*
 * Parses and prints semantic versions. SemVer::parse works from the right: it cuts off the build,
 * then the pre-release, and splits what is left into three numbers. Each part is checked as it is
 * cut, and the first bad one makes the whole result empty. to_string puts the parts back and
 * returns a parsed version's text unchanged.
 */
#include <casement/semver.hpp>

#include <charconv>
#include <vector>

namespace casement {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

bool is_identifier_char(char c) {
  return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-';
}

bool all_digits(std::string_view text) {
  for (char c : text) {
    if (!is_digit(c)) return false;
  }
  return true;
}

// <numeric identifier>: "0", or a non-zero digit followed by digits; it must
// also fit the 64-bit field.
std::optional<std::uint64_t> parse_numeric(std::string_view text) {
  // all_digits holds for empty text, so emptiness needs its own test.
  if (text.empty() || !all_digits(text)) return std::nullopt;
  if (text.size() > 1 && text.front() == '0') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Digits alone can still overflow: 18446744073709551616 is one past the largest value and is
  // refused here.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    // Text after the last dot is kept even when empty, so "1.2." gives "1", "2" and "", and empty
    // text gives one empty part.
    parts.push_back(text.substr(start, dot == std::string_view::npos ? dot : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

// <dot-separated pre-release identifiers>: non-empty identifiers of
// [0-9A-Za-z-]; one made only of digits has no leading zero.
bool valid_pre_release(std::string_view text) {
  for (std::string_view part : split_dots(text)) {
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
    // "0" and "01a" pass, "01" does not.
    if (all_digits(part) && part.size() > 1 && part.front() == '0') return false;
  }
  return true;
}

// <dot-separated build identifiers>: non-empty identifiers of [0-9A-Za-z-].
bool valid_build(std::string_view text) {
  for (std::string_view part : split_dots(text)) {
    if (part.empty()) return false;
    for (char c : part) {
      if (!is_identifier_char(c)) return false;
    }
  }
  return true;
}

}  // namespace

// <valid semver> ::= <version core> ["-" <pre-release>] ["+" <build>]
std::optional<SemVer> SemVer::parse(std::string_view text) {
  SemVer version;

  // The build goes first because it may hold hyphens: in "1.0.0+a-b" a search for "-" would
  // otherwise find a pre-release "b".
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    // "1.0.0+" fails here, so an empty build field can only mean that there was none; to_string
    // relies on that.
    if (!valid_build(version.build)) return std::nullopt;
    text = text.substr(0, plus);
  }
  // Only the first hyphen separates: "1.0.0-rc-1" has the pre-release "rc-1".
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    if (!valid_pre_release(version.pre_release)) return std::nullopt;
    text = text.substr(0, dash);
  }

  std::vector<std::string_view> core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  auto major = parse_numeric(core[0]);
  auto minor = parse_numeric(core[1]);
  auto patch = parse_numeric(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  return version;
}

std::string SemVer::to_string() const {
  std::string text = std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) text += "-" + pre_release;
  if (!build.empty()) text += "+" + build;
  return text;
}

}  // namespace casement
