// What a window showing a web application decides without a toolkit: which
// session cookies are kept and the text of their file, and which
// window.open gets a window of its own, of what size.

#include "../../../framework/src/core/extras/kept_cookies.hpp"
#include "../../../framework/src/core/extras/own_windows.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace casement::detail {
namespace {

// The wildcard stands for subdomains, so the bare host needs an entry of its own.
const std::vector<std::string> service_hosts{"velto.test", "*.velto.test"};

struct DomainCase {
  const char* name;
  const char* domain;
  bool kept;
};

class CookieDomains : public testing::TestWithParam<DomainCase> {};

TEST_P(CookieDomains, OfTheServiceHosts) {
  EXPECT_EQ(GetParam().kept, cookie_of_hosts(GetParam().domain, service_hosts));
}

// A leading dot and upper case make no difference to the match. "evilvelto.test" ends in
// "velto.test" but has no dot before it, so a plain comparison of endings would wrongly keep its
// cookies. The parent ".test" reaches beyond the service and is refused too.
INSTANTIATE_TEST_SUITE_P(
    Table, CookieDomains,
    testing::Values(DomainCase{"host_only", "velto.test", true}, DomainCase{"domain_cookie", ".velto.test", true},
                    DomainCase{"subdomain", "mail.velto.test", true}, DomainCase{"upper_case", "Mail.VELTO.test", true},
                    DomainCase{"other_site", "other.test", false},
                    DomainCase{"look_alike_suffix", "evilvelto.test", false},
                    DomainCase{"service_as_subdomain_of_another", "velto.test.other.test", false},
                    DomainCase{"parent_domain", ".test", false}, DomainCase{"empty", "", false},
                    DomainCase{"only_a_dot", ".", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(KeptCookies, RoundTrip) {
  // The values are picked to upset a careless format: "=" and ";" inside a value, a name outside
  // ASCII, an empty value, and a domain whose leading dot has to survive.
  std::vector<KeptCookie> cookies{{"wm_session", "a1=b;c", ".velto.test", "/", true, true, "lax"},
                                  {"ü", "", "mail.velto.test", "/app", false, false, "none"}};
  EXPECT_EQ(cookies, decode_kept_cookies(encode_kept_cookies(cookies)));
}

struct FileCase {
  const char* name;
  std::string text;
};

class DamagedFiles : public testing::TestWithParam<FileCase> {};

// A damaged file gives no list at all, which is not the same as a list with no cookies in it.
TEST_P(DamagedFiles, AreNoKeptCookies) { EXPECT_FALSE(decode_kept_cookies(GetParam().text)); }

// A valid cookie, so that the row with too many of them can fail for their number alone. It has to
// be defined above the table that uses it.
const std::string one = R"({"name":"a","value":"b","domain":"velto.test","path":"/","secure":true,"httpOnly":false,"sameSite":"lax"})";

// A single bad entry is enough to refuse the file: a flag given as text, an empty name or a field
// of the wrong type. In the row with too large a cookie the value alone takes up
// kept_cookie_max_bytes, and the name and the other fields come on top.
INSTANTIATE_TEST_SUITE_P(
    Table, DamagedFiles,
    testing::Values(FileCase{"empty", ""}, FileCase{"not_json", "\x00garbage"}, FileCase{"cut_short", "{\"sessionCookies\": ["},
                    FileCase{"array", "[]"}, FileCase{"list_missing", "{}"},
                    FileCase{"field_of_wrong_type", R"({"sessionCookies":[{"name":1}]})"},
                    FileCase{"flag_as_text", R"({"sessionCookies":[{"name":"a","value":"b","domain":"velto.test","path":"/","secure":"yes","httpOnly":false,"sameSite":""}]})"},
                    FileCase{"nameless", R"({"sessionCookies":[{"name":"","value":"b","domain":"velto.test","path":"/","secure":true,"httpOnly":false,"sameSite":""}]})"},
                    FileCase{"too_many", [] {
                               std::string text = R"({"sessionCookies":[)";
                               // The loop runs to the maximum inclusive, which makes one cookie
                               // more than is allowed. The comma goes before every entry but the
                               // first, to keep the text valid JSON.
                               for (std::size_t i = 0; i <= kept_cookies_max_count; ++i) text += (i ? "," : "") + one;
                               return text + "]}";
                             }()},
                    FileCase{"too_large_a_cookie", R"({"sessionCookies":[{"name":"a","value":")" +
                                                       std::string(kept_cookie_max_bytes, 'x') +
                                                       R"(","domain":"velto.test","path":"/","secure":true,"httpOnly":false,"sameSite":""}]})"},
                    FileCase{"over_a_mebibyte", std::string(kept_cookies_max_file_bytes + 1, ' ') + "{}"}),
    [](const auto& row) { return std::string(row.param.name); });

// The opener is the address of the page that called window.open; an empty one stands for no
// referrer.
struct OpenCase {
  const char* name;
  const char* target;
  const char* opener;
  bool own;
};

class OwnWindowRule : public testing::TestWithParam<OpenCase> {};

TEST_P(OwnWindowRule, SameOriginOnly) {
  // The last argument is the service's origin, and both the target and the opener have to belong
  // to it.
  EXPECT_EQ(GetParam().own, opens_own_window(GetParam().target, GetParam().opener, "https://velto.test"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, OwnWindowRule,
    testing::Values(
        OpenCase{"print_view", "https://velto.test/en/account/print?id=1", "https://velto.test/en/account/", true},
        OpenCase{"default_port_spelled_out", "https://velto.test:443/x", "https://velto.test/", true},
        OpenCase{"from_a_frame_of_another_site", "https://velto.test/x", "https://other.test/", false},
        OpenCase{"no_referrer", "https://velto.test/x", "", false},
        OpenCase{"to_another_site", "https://other.test/x", "https://velto.test/", false},
        OpenCase{"to_a_subdomain", "https://mail.velto.test/x", "https://velto.test/", false},
        OpenCase{"over_http", "http://velto.test/x", "https://velto.test/", false},
        OpenCase{"other_port", "https://velto.test:444/x", "https://velto.test/", false},
        OpenCase{"about_blank", "about:blank", "https://velto.test/", false},
        OpenCase{"data_url", "data:text/html,x", "https://velto.test/", false},
        OpenCase{"user_name_look_alike", "https://velto.test@other.test/x", "https://velto.test/", false},
        OpenCase{"unparsable", "https://[/", "https://velto.test/", false}),
    [](const auto& row) { return std::string(row.param.name); });

// A size without positive numbers, such as 0 by -5, falls back to the default. Positive sizes are
// pulled into the range from 240 by 160 to 2560 by 1600, so 1 by 1 gives the smallest window and
// not the default one.
TEST(OwnWindowSize, WithinBounds) {
  EXPECT_EQ((OwnWindowSize{700, 500}), own_window_size(700, 500));
  EXPECT_EQ(own_window_default_size, own_window_size(0, -5));
  EXPECT_EQ((OwnWindowSize{240, 160}), own_window_size(1, 1));
  EXPECT_EQ((OwnWindowSize{2560, 1600}), own_window_size(100000, 100000));
}

}  // namespace
}  // namespace casement::detail
