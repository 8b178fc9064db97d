#include "lib/navigation.hpp"

#include <casement/url/url.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Kind = velto::NavigationDecision::Kind;
constexpr const char* origin = "https://velto.test";

casement::url::Url parse(const char* text) { return casement::url::Url::parse(text).value(); }

struct DecisionCase {
  const char* name;
  const char* url;
  Kind kind;
  const char* target;
};

class MainWindowNavigation : public testing::TestWithParam<DecisionCase> {};

TEST_P(MainWindowNavigation, FollowsTheDecisionTable) {
  const auto& c = GetParam();
  EXPECT_EQ(velto::decide_main_window_navigation(parse(c.url), origin, "velto.test"),
            (velto::NavigationDecision{c.kind, c.target}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, MainWindowNavigation,
    testing::Values(
        DecisionCase{"login", "https://velto.test/en/login", Kind::allow, ""},
        DecisionCase{"register", "https://velto.test/pt-BR/register", Kind::allow, ""},
        DecisionCase{"inbox", "https://velto.test/de/account/inbox?x=1#y", Kind::allow, ""},
        DecisionCase{"subdomain_app_path", "https://mail.velto.test/en/account/x", Kind::allow, ""},
        DecisionCase{"plain_http", "http://velto.test/en/login", Kind::allow, ""},
        DecisionCase{"upper_case_host", "https://VELTO.TEST/en/login", Kind::allow, ""},
        DecisionCase{"other_port", "https://velto.test:444/en/login", Kind::allow, ""},
        DecisionCase{"origin_root", "https://velto.test/", Kind::sign_in, "https://velto.test/en/login"},
        DecisionCase{"pricing", "https://velto.test/fr/pricing", Kind::sign_in, "https://velto.test/fr/login"},
        DecisionCase{"subdomain_other_path", "https://mail.velto.test/de/x", Kind::sign_in,
                     "https://velto.test/de/login"},
        DecisionCase{"open_external", "https://velto.test/__desktop__/open-external?url=https%3A%2F%2Fx.test%2F",
                     Kind::open_outside, "https://x.test/"},
        DecisionCase{"open_external_with_locale", "https://velto.test/en/__desktop__/open-external?url=mailto:a",
                     Kind::open_outside, "mailto:a"},
        DecisionCase{"open_external_on_service", "https://velto.test/__desktop__/open-external?url=https://velto.test/en/login",
                     Kind::open_outside, "https://velto.test/en/login"},
        DecisionCase{"open_external_empty", "https://velto.test/__desktop__/open-external?url=", Kind::open_outside,
                     ""},
        DecisionCase{"open_external_first_and_plus", "https://velto.test/__desktop__/open-external?url=a+b&url=c",
                     Kind::open_outside, "a b"},
        DecisionCase{"open_external_without_url", "https://velto.test/__desktop__/open-external?x=1", Kind::allow,
                     ""},
        DecisionCase{"open_external_trailing_slash", "https://velto.test/__desktop__/open-external/?url=x",
                     Kind::allow, ""},
        DecisionCase{"other_host", "https://other.test/a?b#c", Kind::open_outside, "https://other.test/a?b#c"},
        DecisionCase{"suffix_without_dot", "https://xvelto.test/en/login", Kind::open_outside,
                     "https://xvelto.test/en/login"},
        DecisionCase{"localhost_dev", "http://localhost:3000/en/login", Kind::open_outside,
                     "http://localhost:3000/en/login"},
        DecisionCase{"loopback_dev", "http://127.0.0.1:3000/", Kind::open_outside, "http://127.0.0.1:3000/"},
        DecisionCase{"local_assets", "casement://localhost/index.html", Kind::open_outside,
                     "casement://localhost/index.html"},
        DecisionCase{"mailto", "mailto:a@velto.test", Kind::open_outside, "mailto:a@velto.test"},
        DecisionCase{"tel", "tel:+123", Kind::open_outside, "tel:+123"},
        DecisionCase{"about_blank", "about:blank", Kind::open_outside, "about:blank"},
        DecisionCase{"data", "data:text/html,x", Kind::open_outside, "data:text/html,x"},
        DecisionCase{"empty_host_file", "file:///etc/passwd", Kind::open_outside, "file:///etc/passwd"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(MainWindowNavigation, ASignInRedirectComesBackAllowed) {
  for (const char* url : {"https://velto.test/", "https://mail.velto.test/zh-Hant/x", "https://velto.test/login"}) {
    auto first = velto::decide_main_window_navigation(parse(url), origin, "velto.test");
    ASSERT_EQ(first.kind, Kind::sign_in) << url;
    auto second = velto::decide_main_window_navigation(parse(first.target.c_str()), origin, "velto.test");
    EXPECT_EQ(second.kind, Kind::allow) << first.target;
  }
}

TEST(DesktopExternalOpenerTarget, ReadsTheFirstUrlParameterOfTheReservedPathOnly) {
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?a=1&url=%2B%ZZ")),
            std::optional<std::string>("+%ZZ"));
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?url=%FF")),
            std::optional<std::string>("\xEF\xBF\xBD"));
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?url")),
            std::optional<std::string>(""));
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external")), std::nullopt);
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/Open-External?url=x")),
            std::nullopt);
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/x/__desktop__/open-external?url=x")),
            std::nullopt);
}

}  // namespace
