/*
 * Runs may_open over a table of texts and compares its verdict with the one in the row. The rows
 * pin the edges of the rule: which schemes pass, that the scheme is lower case and stands at the
 * very start of the text, and how much has to follow it.
 */
#include "shell/open_rule.hpp"

#include <gtest/gtest.h>

#include <string>

namespace casement::shell {
namespace {

struct Target {
  const char* name;
  std::string text;
  bool allowed;
};

class OpenRule : public ::testing::TestWithParam<Target> {};

TEST_P(OpenRule, AdmitsTheFourSchemesWithAWordAfterThem) {
  EXPECT_EQ(GetParam().allowed, may_open(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    , OpenRule,
    ::testing::Values(Target{"https", "https://other.test/page", true}, Target{"http", "http://a.b", true},
                      Target{"mailto", "mailto:ada@velto.test", true}, Target{"tel", "tel:+15550100x", false},
                      Target{"tel_digits", "tel:15550100", true}, Target{"one_word_char_only", "https://a", false},
                      Target{"two_chars", "https://ab", true}, Target{"space_in_host", "https://a b", false}, Target{"space_in_path", "https://ab/c d", true},
                      Target{"smb", "smb://host/share", false}, Target{"custom_scheme", "bedapp://run", false},
                      Target{"line_end_after_word", "https://a\nb", false},
                      Target{"upper_case_scheme", "HTTPS://other.test", false},
                      Target{"file", "file:///etc/passwd", false}, Target{"javascript", "javascript:alert(1)", false},
                      Target{"scheme_not_at_start", "x https://other.test", false},
                      Target{"scheme_after_line_end", "x\nhttps://other.test", false},
                      Target{"empty", "", false},
                      Target{"megabyte_long", "https://other.test/" + std::string(1 << 20, 'a'), true},
                      Target{"megabyte_of_word_chars_then_nothing", "https://" + std::string(1 << 20, 'a'), true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace casement::shell
