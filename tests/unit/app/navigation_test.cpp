/*
 * Checks where the shell sends a navigation: on in the main window, to a replacement address,
 * outside to the system, or nowhere. Two tables cover navigations of the main window and requests
 * for a new window, comparing the kind and the target together. The remaining tests feed a sign-in
 * target back into the decision, and read the open-external parameter on its own.
 */
#include "lib/navigation.hpp"

#include <casement/url/url.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Kind = velto::NavigationDecision::Kind;
constexpr const char* origin = "https://velto.test";

// Each address has to parse, because the decisions take a parsed URL. Parsing also normalises:
// "VELTO.TEST" reaches the decision in lower case, and a bare host gains the path "/".
casement::url::Url parse(const char* text) { return casement::url::Url::parse(text).value(); }

struct DecisionCase {
  const char* name;
  const char* url;
  Kind kind;
  // Empty for allow and refuse, which carry no address. For the other kinds it is the exact text
  // expected, so a missing slash or a port left in makes the row fail.
  const char* target;
};

// The rows fix what counts as the service: the host itself or a name ending in a dot and the host.
// So "mail.velto.test" belongs to it, while "xvelto.test", "velto.test.other.test" and
// "velto.test." do not. A user name that looks like the host does not count either.
class MainWindowNavigation : public testing::TestWithParam<DecisionCase> {};

// Plain http on the service is settled before the path is looked at: an open-external address over
// http with an smb target gives load_instead, and only the https form of that path has its target
// judged.
TEST_P(MainWindowNavigation, FollowsTheDecisionTable) {
  const auto& c = GetParam();
  // The extra parentheses are needed: braces do not protect a comma inside a macro argument, so
  // without them the macro would see three arguments.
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
        DecisionCase{"upper_case_host", "https://VELTO.TEST/en/login", Kind::allow, ""},
        DecisionCase{"other_port", "https://velto.test:444/en/login", Kind::allow, ""},
        DecisionCase{"user_and_password", "https://u:p@velto.test/en/login", Kind::allow, ""},
        // Plain http on the service is loaded over https instead, never followed.
        DecisionCase{"plain_http", "http://velto.test/en/login?a=1#f", Kind::load_instead,
                     "https://velto.test/en/login?a=1#f"},
        DecisionCase{"plain_http_subdomain_other_path", "http://mail.velto.test/x", Kind::load_instead,
                     "https://mail.velto.test/x"},
        DecisionCase{"plain_http_other_port", "http://velto.test:8080/en/login", Kind::load_instead,
                     "https://velto.test:8080/en/login"},
        DecisionCase{"plain_http_port_443", "http://velto.test:443/en/login", Kind::load_instead,
                     "https://velto.test/en/login"},
        DecisionCase{"plain_http_open_external", "http://velto.test/__desktop__/open-external?url=smb://h/s",
                     Kind::load_instead, "https://velto.test/__desktop__/open-external?url=smb://h/s"},
        DecisionCase{"websocket_on_service", "wss://velto.test/en/login", Kind::refuse, ""},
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
        DecisionCase{"open_external_as_given", "https://velto.test/__desktop__/open-external?url=HTTPS://X.test",
                     Kind::open_outside, "HTTPS://X.test"},
        DecisionCase{"open_external_control_parsed", "https://velto.test/__desktop__/open-external?url=%20ht%09tps://x.test",
                     Kind::open_outside, "https://x.test/"},
        DecisionCase{"open_external_empty", "https://velto.test/__desktop__/open-external?url=", Kind::refuse, ""},
        DecisionCase{"open_external_not_a_url", "https://velto.test/__desktop__/open-external?url=a+b&url=c",
                     Kind::refuse, ""},
        DecisionCase{"open_external_file", "https://velto.test/__desktop__/open-external?url=file:///tmp/x.jar",
                     Kind::refuse, ""},
        DecisionCase{"open_external_smb", "https://velto.test/__desktop__/open-external?url=smb%3A%2F%2Fh%2Fshare",
                     Kind::refuse, ""},
        DecisionCase{"open_external_custom", "https://velto.test/__desktop__/open-external?url=bedapp:run",
                     Kind::refuse, ""},
        DecisionCase{"open_external_javascript",
                     "https://velto.test/__desktop__/open-external?url=javascript:alert(1)", Kind::refuse, ""},
        DecisionCase{"open_external_without_url", "https://velto.test/__desktop__/open-external?x=1", Kind::allow,
                     ""},
        DecisionCase{"open_external_trailing_slash", "https://velto.test/__desktop__/open-external/?url=x",
                     Kind::allow, ""},
        DecisionCase{"other_host", "https://other.test/a?b#c", Kind::open_outside, "https://other.test/a?b#c"},
        DecisionCase{"suffix_without_dot", "https://xvelto.test/en/login", Kind::open_outside,
                     "https://xvelto.test/en/login"},
        DecisionCase{"service_as_subdomain_elsewhere", "https://velto.test.other.test/en/login", Kind::open_outside,
                     "https://velto.test.other.test/en/login"},
        DecisionCase{"service_as_user_name", "https://velto.test@other.test/en/login", Kind::open_outside,
                     "https://velto.test@other.test/en/login"},
        DecisionCase{"trailing_dot", "https://velto.test./en/login", Kind::open_outside,
                     "https://velto.test./en/login"},
        DecisionCase{"look_alike_idn", "https://v\xD0\xB5lto.test/en/login", Kind::open_outside,
                     "https://xn--vlto-v4d.test/en/login"},
        DecisionCase{"ipv4_literal", "https://127.0.0.1/en/login", Kind::open_outside, "https://127.0.0.1/en/login"},
        DecisionCase{"ipv6_literal", "https://[::1]/en/login", Kind::open_outside, "https://[::1]/en/login"},
        DecisionCase{"localhost_dev", "http://localhost:3000/en/login", Kind::open_outside,
                     "http://localhost:3000/en/login"},
        DecisionCase{"loopback_dev", "http://127.0.0.1:3000/", Kind::open_outside, "http://127.0.0.1:3000/"},
        DecisionCase{"mailto", "mailto:a@velto.test", Kind::open_outside, "mailto:a@velto.test"},
        DecisionCase{"tel", "tel:+123", Kind::open_outside, "tel:+123"},
        // Only web, mail and phone addresses leave for the system.
        DecisionCase{"local_assets", "casement://localhost/index.html", Kind::refuse, ""},
        DecisionCase{"about_blank", "about:blank", Kind::refuse, ""},
        DecisionCase{"about_srcdoc", "about:srcdoc", Kind::refuse, ""},
        DecisionCase{"data", "data:text/html,x", Kind::refuse, ""},
        DecisionCase{"blob", "blob:https://velto.test/0b5e3f0e-4b0c-4c4e-9a8a-1c8d5f2b7e11", Kind::refuse, ""},
        DecisionCase{"file", "file:///etc/passwd", Kind::refuse, ""},
        DecisionCase{"file_jar", "file:///home/u/Downloads/x.jar", Kind::refuse, ""},
        DecisionCase{"smb", "smb://host/share", Kind::refuse, ""},
        DecisionCase{"ftp", "ftp://other.test/x", Kind::refuse, ""},
        DecisionCase{"custom_scheme", "bedapp://run?x=1", Kind::refuse, ""},
        DecisionCase{"javascript", "javascript:alert(1)", Kind::refuse, ""}),
    [](const auto& row) { return std::string(row.param.name); });

struct NewWindowCase {
  const char* name;
  const char* url;
  // Only open_outside and refuse occur in the rows of this table.
  Kind kind;
  const char* target;
};

class NewWindowRequest : public testing::TestWithParam<NewWindowCase> {};

// A request for a new window never loads in the main window, not even a
// service page: its address, or the open-external path's target, goes
// outside or nowhere.
TEST_P(NewWindowRequest, OpensOutsideOrIsDropped) {
  const auto& c = GetParam();
  // No origin is passed here, unlike in the main window's decision: none of these rows expects a
  // sign-in address to be built.
  EXPECT_EQ(velto::decide_new_window_request(parse(c.url), "velto.test"), (velto::NavigationDecision{c.kind, c.target}));
}

// The open-external path is unwrapped only on the service. On "mail.velto.test" its file target is
// refused, while the same path on "other.test" is an ordinary address and goes outside whole,
// query included.
INSTANTIATE_TEST_SUITE_P(
    Table, NewWindowRequest,
    testing::Values(
        NewWindowCase{"other_site", "https://other.test/x", Kind::open_outside, "https://other.test/x"},
        NewWindowCase{"service_app_path", "https://velto.test/api/auth/desktop/complete?code=ATTACKER",
                      Kind::open_outside, "https://velto.test/api/auth/desktop/complete?code=ATTACKER"},
        NewWindowCase{"open_external_target", "https://velto.test/__desktop__/open-external?url=mailto:a",
                      Kind::open_outside, "mailto:a"},
        NewWindowCase{"open_external_file", "https://mail.velto.test/__desktop__/open-external?url=file:///x",
                      Kind::refuse, ""},
        NewWindowCase{"open_external_elsewhere_is_just_a_url", "https://other.test/__desktop__/open-external?url=a",
                      Kind::open_outside, "https://other.test/__desktop__/open-external?url=a"},
        NewWindowCase{"about_blank", "about:blank", Kind::refuse, ""},
        NewWindowCase{"data", "data:text/html,x", Kind::refuse, ""},
        NewWindowCase{"blob", "blob:https://other.test/1", Kind::refuse, ""},
        NewWindowCase{"smb", "smb://h/s", Kind::refuse, ""},
        NewWindowCase{"local_assets", "casement://localhost/index.html", Kind::refuse, ""}),
    [](const auto& row) { return std::string(row.param.name); });

// Guards against an endless redirect: if a sign-in target were itself answered with sign_in, the
// window would never reach the login page.
TEST(MainWindowNavigation, ASignInRedirectComesBackAllowed) {
  // The three addresses cover the root, a subdomain with a language that has a script part, and
  // "/login" without a language, which is not accepted as a login page as it stands.
  for (const char* url : {"https://velto.test/", "https://mail.velto.test/zh-Hant/x", "https://velto.test/login"}) {
    auto first = velto::decide_main_window_navigation(parse(url), origin, "velto.test");
    // ASSERT ends the test here because the target is parsed next, and only a sign_in decision is
    // sure to carry a login address.
    ASSERT_EQ(first.kind, Kind::sign_in) << url;
    auto second = velto::decide_main_window_navigation(parse(first.target.c_str()), origin, "velto.test");
    EXPECT_EQ(second.kind, Kind::allow) << first.target;
  }
}

// This reader only extracts text. It accepts any host, here "h", and does not judge the target, so
// the callers' tables above cover the host and the permitted schemes.
TEST(DesktopExternalOpenerTarget, ReadsTheFirstUrlParameterOfTheReservedPathOnly) {
  // "%2B" decodes to "+", while "%ZZ" is not a valid escape and stays as written. The parameter
  // "a" before it is skipped.
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?a=1&url=%2B%ZZ")),
            std::optional<std::string>("+%ZZ"));
  // The byte FF is not valid UTF-8, so it is replaced by U+FFFD, whose three bytes are EF BF BD.
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?url=%FF")),
            std::optional<std::string>("\xEF\xBF\xBD"));
  // A name without "=" is present with an empty value. The difference from nullopt matters to the
  // main window's decision: an empty target is refused, whereas a path without the parameter is
  // allowed.
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external?url")),
            std::optional<std::string>(""));
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/open-external")), std::nullopt);
  // Parsing lowers the case of a host but not of a path, so the path has to match in its exact
  // case.
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/__desktop__/Open-External?url=x")),
            std::nullopt);
  // Not every leading segment is accepted: "x" hides the reserved path, while the language "en" in
  // the main window's table does not.
  EXPECT_EQ(velto::desktop_external_opener_target(parse("https://h/x/__desktop__/open-external?url=x")),
            std::nullopt);
}

}  // namespace
