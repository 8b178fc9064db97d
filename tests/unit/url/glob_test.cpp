// Window label globs.
#include <gtest/gtest.h>

#include "casement/url/glob.hpp"

namespace casement::url {
namespace {

struct GlobCase {
  const char* name;
  const char* pattern;
  const char* text;
  bool matches;
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

// The whole text has to match, so a pattern that fits only the beginning, as "main" does with
// "main2", counts as a mismatch.
TEST_P(Glob, Matches) {
  EXPECT_EQ(glob_match(GetParam().pattern, GetParam().text), GetParam().matches)
      << GetParam().pattern << " vs " << GetParam().text;
}

// For "win-*-x" against "win-a-b-x" the star must take "a-b": stopping at the first hyphen leaves
// "b" where "x" is needed, so the matcher has to go back and extend it. In the "?x" row the two
// bytes C3 A9 form one character, which a byte-wise question mark would miss. The last text has no
// b, so trying every way to share its letters among the stars would take extremely long.
INSTANTIATE_TEST_SUITE_P(
    Cases, Glob,
    ::testing::Values(
        GlobCase{"plain_label_matches_itself", "main", "main", true},
        GlobCase{"plain_label_is_not_a_prefix", "main", "main2", false},
        GlobCase{"plain_label_is_case_sensitive", "main", "Main", false},
        GlobCase{"empty_pattern_matches_only_empty", "", "", true},
        GlobCase{"empty_pattern_refuses_text", "", "a", false},
        GlobCase{"star_matches_everything", "*", "anything at all", true},
        GlobCase{"star_matches_empty", "*", "", true},
        GlobCase{"star_inside", "win-*-x", "win-a-b-x", true},
        GlobCase{"star_needs_the_suffix", "win-*-x", "win-a-b-y", false},
        GlobCase{"question_is_one_character", "ma?n", "main", true},
        GlobCase{"question_is_not_zero_characters", "ma?n", "man", false},
        GlobCase{"question_is_one_utf8_character", "?x", "\xC3\xA9x", true},
        GlobCase{"backtracking_over_several_stars", "*a*b*c", "xxaxxbxxbxc", true},
        GlobCase{"many_stars_no_blowup", "*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",
                 false}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casement::url
