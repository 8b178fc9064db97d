// The URL API beyond the conformance data: error texts, the raw record and
// the URLs the shell itself builds and reads.
#include <gtest/gtest.h>

#include "casement/url/url.hpp"

namespace casement::url {
namespace {

// `name` becomes the suffix of the generated test name, so it must be unique in the list and hold
// only letters, digits and underscores.
struct ErrorCase {
  const char* name;
  const char* input;
  const char* message;
};

class UrlErrors : public ::testing::TestWithParam<ErrorCase> {};

// Compares the whole message, so rewording an error in the parser means changing the table below
// too.
TEST_P(UrlErrors, NamesTheFailureKind) {
  auto result = Url::parse(GetParam().input);
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error().message, GetParam().message);
}

// Several inputs sit just past a limit: 65536 is one above the largest port, 256 one above the
// largest IPv4 part, and [1::2::3] uses "::" twice where one is allowed. foo is not a special
// scheme, so its host takes the opaque host path.
INSTANTIATE_TEST_SUITE_P(
    Cases, UrlErrors,
    ::testing::Values(
        ErrorCase{"relative_without_base", "/en/login", "relative URL without a base"},
        ErrorCase{"port_too_large", "https://velto.test:65536/", "invalid port number"},
        ErrorCase{"port_not_a_number", "https://velto.test:44x/", "invalid port number"},
        ErrorCase{"forbidden_domain_code_point", "https://ve%lto.test/",
                  "invalid domain character"},
        ErrorCase{"idna_failure", "https://xn--a.test/", "invalid domain"},
        ErrorCase{"empty_host", "https://?q", "missing host"},
        ErrorCase{"bad_ipv4", "https://1.2.3.256/", "invalid IPv4 address"},
        ErrorCase{"bad_ipv6", "https://[1::2::3]/", "invalid IPv6 address"},
        ErrorCase{"unclosed_ipv6", "https://[::1/", "unclosed IPv6 address"},
        ErrorCase{"opaque_host_forbidden_code_point", "foo://a<b/", "invalid host character"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Scheme and host are lowercased, while the path keeps its escape %20 undecoded. query() and
// fragment() come without their "?" and "#".
TEST(Url, RawRecordOfAServiceUrl) {
  auto url = Url::parse("HTTPS://Mail.Velto.TEST:443/en/account/thread/t%201?a=1&b#frag");
  ASSERT_TRUE(url.ok()) << url.error().message;
  const Url& u = url.value();
  EXPECT_EQ(u.scheme(), "https");
  EXPECT_TRUE(u.is_special());
  EXPECT_TRUE(u.has_host());
  EXPECT_EQ(u.hostname(), "mail.velto.test");
  EXPECT_EQ(u.port_number(), std::nullopt);  // the scheme's default port
  EXPECT_EQ(u.path(), "/en/account/thread/t%201");
  EXPECT_EQ(u.query(), "a=1&b");
  EXPECT_EQ(u.fragment(), "frag");
  EXPECT_EQ(u.origin(), "https://mail.velto.test");
}

// search() and hash() give "" for an empty part, so only query(), fragment() and href() can tell
// "?#" from nothing.
TEST(Url, EmptyQueryAndFragmentDifferFromAbsentOnes) {
  auto with = Url::try_parse("https://velto.test/?#");
  auto without = Url::try_parse("https://velto.test/");
  ASSERT_TRUE(with && without);
  EXPECT_EQ(with->query(), "");
  EXPECT_EQ(with->fragment(), "");
  EXPECT_EQ(with->search(), "");
  EXPECT_EQ(with->hash(), "");
  EXPECT_EQ(without->query(), std::nullopt);
  EXPECT_EQ(without->fragment(), std::nullopt);
  EXPECT_NE(with->href(), without->href());
}

// These have no "//" and no leading slash after the scheme, so the rest is one opaque path. The
// origin is the string "null", not an empty value.
TEST(Url, UrlsWithoutHost) {
  for (const char* input : {"mailto:someone@velto.test", "tel:+123", "about:blank",
                            "data:text/plain,hi"}) {
    auto url = Url::try_parse(input);
    ASSERT_TRUE(url) << input;
    EXPECT_FALSE(url->has_host()) << input;
    EXPECT_TRUE(url->has_opaque_path()) << input;
    EXPECT_EQ(url->origin(), "null") << input;
    EXPECT_EQ(url->href(), input);
  }
}

TEST(Url, ResolvesAgainstABase) {
  auto base = Url::try_parse("https://velto.test/en/account/inbox?x=1");
  ASSERT_TRUE(base);
  // Resolving drops "inbox", then ".." removes "account", leaving /en/ for "login". The base's
  // ?x=1 is not carried over.
  auto url = Url::try_parse("../login", &*base);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->href(), "https://velto.test/en/login");
}

TEST(Url, IllFormedUtf8InputIsReplaced) {
  // 0xFF can never occur in UTF-8 and 0xC3 lacks its second byte, so each becomes one U+FFFD,
  // percent-encoded as %EF%BF%BD.
  auto url = Url::try_parse("https://velto.test/\xFF\xC3");
  ASSERT_TRUE(url);
  EXPECT_EQ(url->pathname(), "/%EF%BF%BD%EF%BF%BD");
}

}  // namespace
}  // namespace casement::url
