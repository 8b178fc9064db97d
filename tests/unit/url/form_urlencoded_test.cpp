// application/x-www-form-urlencoded reading: the web-platform-tests data plus
// the cases the navigation policy leans on.
#include <gtest/gtest.h>

#include "casement/url/form_urlencoded.hpp"
#include "wpt_data.hpp"

namespace casement::url {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(FormUrlencodedWpt, EveryCaseOfTheDataFile) {
  auto data = testing::load_wpt_json("url/resources/urlencoded-parser-data.json");
  if (!data) GTEST_SKIP() << "web-platform-tests data not found (VELTO_WPT_DIR)";
  std::size_t cases = 0;
  for (const auto& c : *data) {
    // The web-platform-tests arrays may hold plain strings as remarks between the cases; these are
    // not counted.
    if (!c.is_object()) continue;
    ++cases;
    const std::string input = c.at("input");
    Pairs expected;
    for (const auto& pair : c.at("output")) expected.emplace_back(pair.at(0), pair.at(1));
    EXPECT_EQ(parse_form_urlencoded(input), expected) << "input: \"" << input << "\"";
  }
  // Without this, a file holding no case objects would pass with nothing checked.
  EXPECT_GT(cases, 0u);
}

// The pairs are compared as a vector, so their order and any repeats count.
struct FormCase {
  const char* name;
  const char* input;
  Pairs expected;
};

class FormUrlencoded : public ::testing::TestWithParam<FormCase> {};

TEST_P(FormUrlencoded, Parses) {
  EXPECT_EQ(parse_form_urlencoded(GetParam().input), GetParam().expected);
}

// In "a+b%2Bc" the plus must become a space before escapes are decoded; the other way round, %2B
// would end up as a space too. The lone byte FF is not valid UTF-8 and becomes U+FFFD, written as
// EF BF BD. That literal is split before "b" because b is a hex digit and would be read into the
// \xBD escape. The row names become test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, FormUrlencoded,
    ::testing::Values(
        FormCase{"order_and_duplicates_kept", "url=a&x=1&url=b",
                 {{"url", "a"}, {"x", "1"}, {"url", "b"}}},
        FormCase{"plus_is_space_but_encoded_plus_is_not", "url=a+b%2Bc", {{"url", "a b+c"}}},
        FormCase{"name_and_value_split_on_first_equals", "url=https://x/?a=b",
                 {{"url", "https://x/?a=b"}}},
        FormCase{"empty_value_kept", "url=", {{"url", ""}}},
        FormCase{"empty_sequences_dropped", "&&a&&", {{"a", ""}}},
        FormCase{"malformed_utf8_replaced", "a=%FFb", {{"a", "\xEF\xBF\xBD" "b"}}},
        FormCase{"bad_escape_left_as_is", "a=%zz%4", {{"a", "%zz%4"}}}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casement::url
