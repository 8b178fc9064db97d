/*
 * Checks semantic version parsing with two tables, one of texts that must be accepted and one of
 * texts that must be refused. An accepted text is parsed, compared field by field with an expected
 * value and printed back, so parsing must lose nothing. A refused text must give an empty result,
 * with no partly filled version. A new case is one more row in the matching table, under a name
 * that is unique there.
 */
#include <casement/semver.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using casement::SemVer;

struct Valid {
  const char* name;
  const char* text;
  // Filled in order: the three numbers, then the pre-release text and the build text without their
  // "-" and "+".
  SemVer expected;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Valid& row, std::ostream* out) { *out << row.name; }

class SemVerValid : public testing::TestWithParam<Valid> {};

TEST_P(SemVerValid, ParsesAndPrintsBack) {
  auto parsed = SemVer::parse(GetParam().text);
  // Must stop the test on failure, because the lines below dereference the result.
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(*parsed, GetParam().expected);
  EXPECT_EQ(parsed->to_string(), GetParam().text);
}

// The largest major number is 2^64 - 1, the top of an unsigned 64-bit integer. Leading zeros are
// allowed in build text and in pre-release parts that contain a letter, such as "0a".
INSTANTIATE_TEST_SUITE_P(
    Table, SemVerValid,
    testing::Values(Valid{"plain", "1.0.7", {1, 0, 7, "", ""}},
                    Valid{"zeros", "0.0.0", {0, 0, 0, "", ""}},
                    Valid{"pre_release", "1.2.3-alpha.1", {1, 2, 3, "alpha.1", ""}},
                    Valid{"pre_release_alphanumeric_leading_zero", "1.2.3-0a.x-y", {1, 2, 3, "0a.x-y", ""}},
                    Valid{"build_with_leading_zeros", "1.2.3+build.007", {1, 2, 3, "", "build.007"}},
                    Valid{"pre_release_and_build", "1.0.0-rc.1+exp.sha.5114f85", {1, 0, 0, "rc.1", "exp.sha.5114f85"}},
                    Valid{"largest_major", "18446744073709551615.0.0", {18446744073709551615u, 0, 0, "", ""}}),
    [](const auto& row) { return std::string(row.param.name); });

struct Invalid {
  const char* name;
  const char* text;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Invalid& row, std::ostream* out) { *out << row.name; }

class SemVerInvalid : public testing::TestWithParam<Invalid> {};

TEST_P(SemVerInvalid, IsRefused) { EXPECT_FALSE(SemVer::parse(GetParam().text).has_value()) << GetParam().text; }

// The overflow row is 2^64, one more than the largest accepted number, so it must be refused and
// not wrap to 0. "01" is refused as a pre-release because it is purely numeric.
INSTANTIATE_TEST_SUITE_P(Table, SemVerInvalid,
                         testing::Values(Invalid{"empty", ""},
                                         Invalid{"two_parts", "1.0"},
                                         Invalid{"four_parts", "1.0.0.0"},
                                         Invalid{"empty_part", "1..0"},
                                         Invalid{"leading_zero", "01.0.0"},
                                         Invalid{"numeric_pre_release_leading_zero", "1.0.0-01"},
                                         Invalid{"empty_pre_release", "1.0.0-"},
                                         Invalid{"empty_build", "1.0.0+"},
                                         Invalid{"empty_pre_release_identifier", "1.0.0-a..b"},
                                         Invalid{"second_plus", "1.0.0+a+b"},
                                         Invalid{"underscore", "1.0.0-a_b"},
                                         Invalid{"prefix_v", "v1.0.0"},
                                         Invalid{"surrounding_space", " 1.0.0 "},
                                         Invalid{"negative", "1.-1.0"},
                                         Invalid{"overflow", "18446744073709551616.0.0"}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
