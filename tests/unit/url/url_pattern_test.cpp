// URL patterns as the permission gate uses them: the compile-time options,
// the four remote patterns of the capability, groups and error texts.
#include <gtest/gtest.h>

#include "casement/url/url_pattern.hpp"

namespace casement::url {
namespace {

// The values fill the fields of UrlPatternOptions by position, so reordering that struct would
// silently change what these tests check.
constexpr UrlPatternOptions kGateOptions{true, true, true, false};

// The capability's remote patterns for the service host velto.test.
const char* const kRemotePatterns[] = {
    "https://velto.test/**",
    "https://*.velto.test/**",
    "http://localhost:3000/**",
    "http://127.0.0.1:3000/**",
};

struct GateCase {
  const char* name;
  const char* url;
  int admitted_by;  // index into kRemotePatterns, or -1 for none
};

// The patterns are compiled once for the suite and shared by its rows, which only read them.
class RemotePatterns : public ::testing::TestWithParam<GateCase> {
 protected:
  static void SetUpTestSuite() {
    for (const char* source : kRemotePatterns) {
      auto compiled = UrlPattern::compile(source, kGateOptions);
      ASSERT_TRUE(compiled.ok()) << source << ": " << compiled.error().message;
      // Appending in source order keeps each index equal to the one in kRemotePatterns;
      // admitted_by and the failure text rely on that.
      patterns_.push_back(std::move(compiled).value());
    }
  }
  // Under --gtest_repeat the setup runs again in the same process; without clearing, a second set
  // would be appended and index 4 would lie past the end of kRemotePatterns.
  static void TearDownTestSuite() { patterns_.clear(); }
  static inline std::vector<UrlPattern> patterns_;
};

TEST_P(RemotePatterns, AdmitExactlyTheirUrls) {
  auto url = Url::parse(GetParam().url);
  ASSERT_TRUE(url.ok()) << url.error().message;
  // Every pattern is tried, not just the expected one, so an overlap fails as well. With
  // admitted_by 1 the results must be false, true, false, false; -1 equals no index, so all four
  // must refuse.
  for (std::size_t i = 0; i < patterns_.size(); ++i) {
    EXPECT_EQ(patterns_[i].test(url.value()), static_cast<int>(i) == GetParam().admitted_by)
        << kRemotePatterns[i] << " vs " << GetParam().url;
  }
}

// Parsing normalises before matching: ":443" is the https default and disappears, and the host is
// lowercased, so both rows still fit pattern 0, while ":444" stays and is refused. The host
// wildcard spans dots, which lets "a.b.velto.test" fit pattern 1, but it needs the dot that
// "xvelto.test" lacks. In the mailto row velto.test is only part of an opaque path and not a host.
INSTANTIATE_TEST_SUITE_P(
    Capability, RemotePatterns,
    ::testing::Values(
        GateCase{"service_root", "https://velto.test/", 0},
        GateCase{"service_any_path_query_fragment", "https://velto.test/en/x?y=1#z", 0},
        GateCase{"service_default_port_given", "https://velto.test:443/a", 0},
        GateCase{"service_host_upper_case", "https://VELTO.TEST/a", 0},
        GateCase{"service_credentials_ignored", "https://u:p@velto.test/a", 0},
        GateCase{"service_over_plain_http", "http://velto.test/a", -1},
        GateCase{"service_other_port", "https://velto.test:444/", -1},
        GateCase{"subdomain", "https://mail.velto.test/", 1},
        GateCase{"deep_subdomain", "https://a.b.velto.test/x?y#z", 1},
        GateCase{"suffix_without_dot", "https://xvelto.test/", -1},
        GateCase{"subdomain_over_http", "http://mail.velto.test/", -1},
        GateCase{"localhost_dev", "http://localhost:3000/any/path?x=1#y", 2},
        GateCase{"localhost_other_port", "http://localhost:3001/", -1},
        GateCase{"localhost_https", "https://localhost:3000/", -1},
        GateCase{"loopback_dev", "http://127.0.0.1:3000/", 3},
        GateCase{"loopback_other_port", "http://127.0.0.1:3001/", -1},
        GateCase{"other_host", "https://other.test/", -1},
        GateCase{"opaque_url", "mailto:someone@velto.test", -1}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

struct OptionCase {
  const char* name;
  const char* pattern;
  const char* url;
  bool plain_standard;  // the result with every option off
  bool with_options;    // the result with the gate's options
};

class PatternOptions : public ::testing::TestWithParam<OptionCase> {};

// Compiles one pattern twice, without and with the gate's options, and runs both on the same URL,
// so any difference comes from the options alone.
TEST_P(PatternOptions, WidenOnlyEmptyParts) {
  auto url = Url::parse(GetParam().url);
  ASSERT_TRUE(url.ok());
  auto plain = UrlPattern::compile(GetParam().pattern);
  auto widened = UrlPattern::compile(GetParam().pattern, kGateOptions);
  ASSERT_TRUE(plain.ok() && widened.ok());
  EXPECT_EQ(plain.value().test(url.value()), GetParam().plain_standard);
  EXPECT_EQ(widened.value().test(url.value()), GetParam().with_options);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PatternOptions,
    ::testing::Values(
        OptionCase{"root_path_widens", "https://velto.test/", "https://velto.test/a/b", false,
                   true},
        OptionCase{"other_path_stays", "https://velto.test/a", "https://velto.test/b", false,
                   false},
        OptionCase{"empty_search_widens", "https://velto.test/a?#", "https://velto.test/a?q=1",
                   false, true},
        OptionCase{"empty_hash_widens", "https://velto.test/a?#", "https://velto.test/a#f", false,
                   true},
        OptionCase{"given_search_stays", "https://velto.test/a?q=1", "https://velto.test/a?q=2",
                   false, false},
        OptionCase{"absent_parts_match_anything", "https://velto.test/a",
                   "https://velto.test/a?q#f", true, true}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(UrlPattern, NamedGroupsOfAMatch) {
  auto pattern = UrlPattern::compile("https://velto.test/:locale/account/thread/:id");
  ASSERT_TRUE(pattern.ok());
  auto url = Url::parse("https://velto.test/pt-BR/account/thread/t-42");
  ASSERT_TRUE(url.ok());
  auto result = pattern.value().exec(url.value());
  ASSERT_TRUE(result);
  using Groups = std::vector<std::pair<std::string, std::optional<std::string>>>;
  // Groups come in pattern order, and the fixed "account/thread" part adds none. A named group
  // takes one whole path segment, so the hyphens in "pt-BR" and "t-42" do not end it.
  EXPECT_EQ(result->pathname.groups, (Groups{{"locale", "pt-BR"}, {"id", "t-42"}}));
  EXPECT_EQ(result->hostname.input, "velto.test");
}

// The pattern takes its protocol and host from the base URL. Its own path starts with a slash and
// so replaces "/start" instead of being joined to it.
TEST(UrlPattern, BaseUrlCompletesARelativePattern) {
  auto pattern = UrlPattern::compile("/en/*", {}, "https://velto.test/start");
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  EXPECT_EQ(pattern.value().protocol(), "https");
  EXPECT_EQ(pattern.value().hostname(), "velto.test");
  EXPECT_TRUE(pattern.value().test(Url::parse("https://velto.test/en/login").value()));
  EXPECT_FALSE(pattern.value().test(Url::parse("https://velto.test/de/login").value()));
}

// Parsing lowercases the scheme and host but not the path, so "/inBOX" can match "/Inbox" only
// through the option.
TEST(UrlPattern, IgnoreCase) {
  UrlPatternOptions options;
  options.ignore_case = true;
  auto pattern = UrlPattern::compile("https://velto.test/Inbox", options);
  ASSERT_TRUE(pattern.ok());
  EXPECT_TRUE(pattern.value().test(Url::parse("https://velto.test/inBOX").value()));
}

struct ErrorCase {
  const char* name;
  const char* pattern;
  const char* expected_fragment;  // part of the error text
};

class PatternErrors : public ::testing::TestWithParam<ErrorCase> {};

// Only a fragment of the message is looked for, so the rest of its wording may change without
// breaking a row.
TEST_P(PatternErrors, SayWhatAndWhere) {
  auto pattern = UrlPattern::compile(GetParam().pattern);
  ASSERT_FALSE(pattern.ok());
  EXPECT_NE(pattern.error().message.find(GetParam().expected_fragment), std::string::npos)
      << pattern.error().message;
}

// The same unterminated pattern appears twice to check two parts of one message: the component it
// names and the position. 99999 is above the highest port, 65535, and a space is not allowed in a
// host. In the last row the regular expression receives the unknown escape \m, after C++ has
// reduced the double backslash.
INSTANTIATE_TEST_SUITE_P(
    Cases, PatternErrors,
    ::testing::Values(
        ErrorCase{"relative_without_base", "/en/*", "relative pattern without a base URL"},
        ErrorCase{"unterminated_regexp", "https://velto.test/:id(\\d+", "pathname pattern"},
        ErrorCase{"regexp_position", "https://velto.test/:id(\\d+", "at index"},
        ErrorCase{"bad_hostname", "https://ve lto.test/", "invalid hostname"},
        ErrorCase{"bad_port", "https://velto.test:99999/", "invalid port"},
        ErrorCase{"duplicate_group", "https://velto.test/:a/:a", "duplicate group name"},
        ErrorCase{"invalid_regexp", "https://velto.test/(\\m)", "invalid regular expression"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

}  // namespace
}  // namespace casement::url

namespace casement::url {
namespace {

// A matcher that recurses for each character or segment would overflow the stack on input of this
// size.
TEST(UrlPattern, VeryLongUrlsMatchWithoutExhaustingTheStack) {
  auto pattern = UrlPattern::compile("https://velto.test/**", kGateOptions);
  ASSERT_TRUE(pattern.ok());
  std::string long_path;
  // Each turn adds 8 characters, so the path reaches 400,000; the query adds another 200,000.
  for (int i = 0; i < 50000; ++i) long_path += "/segment";
  auto url = Url::parse("https://velto.test" + long_path + "?" + std::string(200000, 'q'));
  ASSERT_TRUE(url.ok());
  EXPECT_TRUE(pattern.value().test(url.value()));
}

// Both branches of (?:a|a) accept the same letter, so 64 letters can be matched in 2^64 ways, and
// with no "b" at the end a plain backtracking matcher would try them all. The test holds only if
// matching ends early and reports no match.
TEST(UrlPattern, CatastrophicBacktrackingFailsClosed) {
  auto pattern = UrlPattern::compile("https://velto.test/((?:a|a)*)b");
  ASSERT_TRUE(pattern.ok()) << pattern.error().message;
  auto url = Url::parse("https://velto.test/" + std::string(64, 'a'));
  ASSERT_TRUE(url.ok());
  EXPECT_FALSE(pattern.value().test(url.value()));
}

}  // namespace
}  // namespace casement::url
