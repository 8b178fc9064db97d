/*
 * Pins down the text functions that build and classify service addresses. A table of paths runs
 * through the locale stripper, the app-path classifier and the sign-in page builder together, so
 * each row ties three results to one path. Two plain tests then cover percent-encoding and the
 * completion and thread addresses that carry an encoded value.
 */
#include "lib/service_urls.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

struct PathCase {
  const char* name;
  const char* path;
  const char* stripped;
  bool app_path;
  const char* login_url;
};

class ServicePath : public testing::TestWithParam<PathCase> {};

// The classifier and the sign-in builder get the raw path, not the stripped one, so each must deal
// with the locale itself. The checks are non-fatal, so one run shows which of the three results
// differ.
TEST_P(ServicePath, StripsClassifiesAndFindsTheSignInPage) {
  const auto& c = GetParam();
  EXPECT_EQ(velto::strip_locale_prefix(c.path), c.stripped);
  EXPECT_EQ(velto::is_desktop_app_path(c.path), c.app_path);
  EXPECT_EQ(velto::desktop_login_url("https://velto.test", c.path), c.login_url);
}

// A first segment counts as a locale by its shape, not from a list: two to five letters or hyphens
// pass here, while one letter, seven letters or a percent sign do not. So "/login" gives the
// locale "login", leaves "/" and leads to "/login/login". Without a locale the sign-in page falls
// back to "en". App paths match case-sensitively: "/login" and "/register" as a whole, the others
// by a prefix that includes its closing slash, so "/account/" counts and "/account" does not.
INSTANTIATE_TEST_SUITE_P(
    Table, ServicePath,
    testing::Values(
        PathCase{"empty", "", "/", false, "https://velto.test/en/login"},
        PathCase{"root", "/", "/", false, "https://velto.test/en/login"},
        PathCase{"only_slashes", "///", "/", false, "https://velto.test/en/login"},
        PathCase{"bare_locale", "/en", "/", false, "https://velto.test/en/login"},
        PathCase{"locale_and_slash", "/en/", "/", false, "https://velto.test/en/login"},
        PathCase{"double_slash_after_locale", "/en//x", "//x", false, "https://velto.test/en/login"},
        PathCase{"leading_slashes_collapse", "//en/account/x", "/account/x", true, "https://velto.test/en/login"},
        PathCase{"region_locale_login", "/pt-BR/login", "/login", true, "https://velto.test/pt-BR/login"},
        PathCase{"register", "/pt-BR/register", "/register", true, "https://velto.test/pt-BR/login"},
        PathCase{"seven_letters_is_no_locale", "/zh-Hant/account/x", "/zh-Hant/account/x", false,
                 "https://velto.test/en/login"},
        PathCase{"trailing_hyphen_locale", "/en-/x", "/x", false, "https://velto.test/en-/login"},
        PathCase{"hyphens_only_locale", "/--/x", "/x", false, "https://velto.test/--/login"},
        PathCase{"one_letter_is_no_locale", "/e/x", "/e/x", false, "https://velto.test/en/login"},
        PathCase{"login_without_locale", "/login", "/", false, "https://velto.test/login/login"},
        PathCase{"api_taken_as_locale", "/api/auth/desktop/complete", "/auth/desktop/complete", true,
                 "https://velto.test/api/login"},
        PathCase{"register_trailing_slash", "/en/register/", "/register/", false, "https://velto.test/en/login"},
        PathCase{"case_matters", "/en/Login", "/Login", false, "https://velto.test/en/login"},
        PathCase{"account_without_slash", "/en/account", "/account", false, "https://velto.test/en/login"},
        PathCase{"account_root", "/de/account/", "/account/", true, "https://velto.test/de/login"},
        PathCase{"onboarding", "/en/onboarding/step", "/onboarding/step", true, "https://velto.test/en/login"},
        PathCase{"invite", "/en/invite/x", "/invite/x", true, "https://velto.test/en/login"},
        PathCase{"auth", "/en/auth/x", "/auth/x", true, "https://velto.test/en/login"},
        PathCase{"account_without_locale", "/account/x", "/account/x", true, "https://velto.test/en/login"},
        PathCase{"desktop_prefix", "/en/__desktop__/open-external", "/__desktop__/open-external", true,
                 "https://velto.test/en/login"},
        PathCase{"percent_encoded_segment", "/%C3%A9/x", "/%C3%A9/x", false, "https://velto.test/en/login"},
        PathCase{"pricing", "/fr/pricing", "/pricing", false, "https://velto.test/fr/login"}),
    [](const auto& row) { return std::string(row.param.name); });

// Stricter than JavaScript's encodeURIComponent, which leaves !'()* as they are.
TEST(ComponentEncode, KeepsOnlyUnreservedBytes) {
  EXPECT_EQ(velto::component_encode(""), "");
  EXPECT_EQ(velto::component_encode("AZaz09-._~"), "AZaz09-._~");
  EXPECT_EQ(velto::component_encode(" /+"), "%20%2F%2B");
  EXPECT_EQ(velto::component_encode("!'()*"), "%21%27%28%29%2A");
  EXPECT_EQ(velto::component_encode("&=#?%"), "%26%3D%23%3F%25");
  // Encoding works byte by byte: the two UTF-8 bytes of one letter give two escapes, and 0xFF,
  // which is not valid UTF-8, is escaped rather than refused.
  EXPECT_EQ(velto::component_encode("\xC3\xA9\xFF"), "%C3%A9%FF");
  // The explicit length keeps the zero byte; a plain literal would end at "a".
  EXPECT_EQ(velto::component_encode(std::string("a\0b", 3)), "a%00b");
}

TEST(ServiceUrls, CompletionAndThreadUrlsEncodeTheirValue) {
  EXPECT_EQ(velto::sign_in_completion_url("https://velto.test", "a b+c"),
            "https://velto.test/api/auth/desktop/complete?code=a%20b%2Bc");
  EXPECT_EQ(velto::sign_in_completion_url("https://velto.test", ""),
            "https://velto.test/api/auth/desktop/complete?code=");
  // The slash must become %2F, or the id would spread over two path segments.
  EXPECT_EQ(velto::thread_url("https://velto.test", "t/1"), "https://velto.test/en/account/thread/t%2F1");
}

}  // namespace
