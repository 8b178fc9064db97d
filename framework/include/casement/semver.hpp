/*
 * Holds a version split into its parts, converted from and to text.
 */
#pragma once
// Semantic versions (semver.org 2.0.0).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;
  std::string build;

  static std::optional<SemVer> parse(std::string_view text);
  std::string to_string() const;
  // Compares all five fields, build included: 1.0.0+a and 1.0.0+b are unequal here, though semver
  // gives them equal precedence.
  bool operator==(const SemVer&) const = default;
};

}  // namespace casement
