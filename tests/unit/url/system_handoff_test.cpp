/*
 * Checks which addresses url_for_system hands to the system, and in what spelling. Each table row
 * gives an input and either the exact text to be handed over or the exact error message. Accepted
 * schemes are http, https, mailto and tel; the other rows fail because of their scheme or because
 * the text is not a valid URL.
 */
#include <casement/url/system_handoff.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

struct HandoffCase {
  const char* name;
  const char* text;
  // One field serves both outcomes; ok tells which of the two it holds.
  const char* handed;  // what the system is handed, or the error text
  bool ok;
};

class SystemHandoff : public testing::TestWithParam<HandoffCase> {};

TEST_P(SystemHandoff, OnlyWebMailAndPhoneAddressesLeave) {
  const auto& c = GetParam();
  auto result = casement::url::url_for_system(c.text);
  // This must be an ASSERT: it ends the row when the outcome is the wrong one, so the next line
  // never compares an address with an error text.
  ASSERT_EQ(result.ok(), c.ok) << (result ? result.value() : result.error().message);
  EXPECT_EQ(result ? result.value() : result.error().message, c.handed);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SystemHandoff,
    testing::Values(
        HandoffCase{"https", "https://other.test/a?b#c", "https://other.test/a?b#c", true},
        HandoffCase{"http_as_given", "http://other.test", "http://other.test", true},
        HandoffCase{"space_in_query_as_given", "https://other.test/a?b=1 2", "https://other.test/a?b=1 2", true},
        HandoffCase{"mailto", "mailto:ada@velto.test?subject=x", "mailto:ada@velto.test?subject=x", true},
        HandoffCase{"tel", "tel:+15550100", "tel:+15550100", true},
        HandoffCase{"upper_case_scheme_as_given", "HTTPS://Other.Test/", "HTTPS://Other.Test/", true},
        HandoffCase{"leading_space_parsed", " https://other.test/", "https://other.test/", true},
        HandoffCase{"newline_inside_parsed", "https://other.test/a\nb", "https://other.test/ab", true},
        HandoffCase{"tab_inside_scheme", "ht\ttps://other.test/", "https://other.test/", true},
        HandoffCase{"file", "file:///home/u/x.jar", "the scheme \"file\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"smb", "smb://host/share", "the scheme \"smb\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"ftp", "ftp://other.test/x", "the scheme \"ftp\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"custom", "bedapp://run?x", "the scheme \"bedapp\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"javascript", "javascript:alert(1)", "the scheme \"javascript\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"data", "data:text/html,x", "the scheme \"data\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"blob", "blob:https://velto.test/1", "the scheme \"blob\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"about", "about:blank", "the scheme \"about\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"https_look_alike_scheme", "https+x://other.test", "the scheme \"https+x\" is not opened outside; only http, https, mailto and tel are", false},
        HandoffCase{"relative", "/en/login", "the URL is not valid", false},
        HandoffCase{"empty", "", "the URL is not valid", false},
        HandoffCase{"https_without_host", "https://", "the URL is not valid", false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
