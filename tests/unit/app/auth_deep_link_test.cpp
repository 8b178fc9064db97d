/*
 * Checks how velto::sign_in_link_target turns an application link into the https address that
 * completes a desktop sign-in. One parameterised test parses each link of a table and compares the
 * answer with the expected address, or with nullopt for a link that is not taken. A separate test
 * keeps one link and varies the scheme argument.
 */
#include "lib/auth_deep_link.hpp"

#include <casement/url/url.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct LinkCase {
  const char* name;
  const char* link;
  // nullopt means the link is not taken. That differs from an empty code, which is taken and gives
  // an address ending in "code=".
  std::optional<std::string> target;
};

class SignInLink : public testing::TestWithParam<LinkCase> {};

TEST_P(SignInLink, LeadsToTheCompletionUrlWithTheEncodedCode) {
  const auto& c = GetParam();
  auto link = casement::url::Url::parse(c.link).value();
  EXPECT_EQ(velto::sign_in_link_target(link, "velto", "https://velto.test"), c.target);
}

TEST(SignInLink, TakesTheSchemeItIsGivenOnly) {
  auto link = casement::url::Url::parse("mailapp://auth?code=abc").value();
  EXPECT_EQ(velto::sign_in_link_target(link, "mailapp", "https://velto.test"),
            "https://velto.test/api/auth/desktop/complete?code=abc");
  // The link's scheme is "mailapp", so "velto" does not match it, and an empty scheme argument is
  // no wildcard.
  EXPECT_EQ(velto::sign_in_link_target(link, "velto", "https://velto.test"), std::nullopt);
  EXPECT_EQ(velto::sign_in_link_target(link, "", "https://velto.test"), std::nullopt);
}

constexpr const char* complete = "https://velto.test/api/auth/desktop/complete?code=";

// Codes are decoded and then encoded again: "a+b" becomes "a b" and is written as "a%20b", while
// "%2B" becomes "+" and is written as "%2B" again.
INSTANTIATE_TEST_SUITE_P(
    Table, SignInLink,
    testing::Values(
        LinkCase{"plain", "velto://auth?code=abc", std::string(complete) + "abc"},
        LinkCase{"upper_case_scheme", "VELTO://auth?code=abc", std::string(complete) + "abc"},
        LinkCase{"path_is_ignored", "velto://auth/some/path?code=abc#frag", std::string(complete) + "abc"},
        LinkCase{"plus_is_a_space", "velto://auth?code=a+b", std::string(complete) + "a%20b"},
        LinkCase{"escaped_plus_stays", "velto://auth?code=a%2Bb", std::string(complete) + "a%2Bb"},
        LinkCase{"empty_code", "velto://auth?code=", std::string(complete)},
        LinkCase{"first_code_wins", "velto://auth?state=1&code=x&code=y", std::string(complete) + "x"},
        LinkCase{"reserved_and_non_ascii", "velto://auth?code=%26%3D%23%C3%A9", std::string(complete) + "%26%3D%23%C3%A9"},
        LinkCase{"malformed_utf8_replaced", "velto://auth?code=%FF", std::string(complete) + "%EF%BF%BD"},
        LinkCase{"upper_case_host", "velto://AUTH?code=abc", std::nullopt},
        LinkCase{"other_host", "velto://login?code=abc", std::nullopt},
        LinkCase{"no_host", "velto:auth?code=abc", std::nullopt},
        LinkCase{"no_code", "velto://auth?state=abc", std::nullopt},
        LinkCase{"no_query", "velto://auth", std::nullopt},
        LinkCase{"other_scheme", "https://auth/?code=abc", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
