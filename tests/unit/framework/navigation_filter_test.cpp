/*
 * Checks the two ways top-level navigation is held to the service's hosts. The first turns the
 * host list into JSON content-blocker rules, which a small evaluator here applies to sample
 * addresses, so the tests judge the effect of the rules and not their text. The second is the
 * direct check used without such rules, which has to refuse whatever it can't place. Both take the
 * same host list, and the pattern test covers the regular expression built for a single host.
 */
#include "../../../framework/src/core/extras/navigation_filter_rules.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace casement::detail {
namespace {

// Both entries are needed: the wildcard demands at least one character and a dot before the name,
// so it doesn't cover the bare host.
const std::vector<std::string> service_hosts{"velto.test", "*.velto.test"};

// What the engine does with a load under the rule list, rule by rule as the
// content-blocker format says: the last "block" or "make-https" that matches
// wins, "ignore-previous-rules" forgets those before it.
std::string outcome(const std::string& rules, const std::string& url, bool top_frame_document) {
  // An address that no rule matches simply loads, so blocking has to come from a rule.
  std::string action = "load";
  for (const auto& rule : nlohmann::json::parse(rules)) {
    const auto& trigger = rule["trigger"];
    // A rule with either of these conditions is taken to concern top-frame documents only, so it
    // is passed over for frames. The values of the conditions aren't compared; a rule limited in
    // some other way would need its own test here.
    if (trigger.contains("load-context") && !top_frame_document) continue;
    if (trigger.contains("resource-type") && !top_frame_document) continue;
    // The search accepts a match anywhere in the address, so a pattern without a leading "^" would
    // also match a service address inside a path or query.
    if (!std::regex_search(url, std::regex(trigger["url-filter"].get<std::string>()))) continue;
    std::string type = rule["action"]["type"];
    action = type == "ignore-previous-rules" ? "load" : type;
  }
  return action;
}

struct FilterCase {
  const char* name;
  std::string url;
  bool top_frame;
  std::string action;  // "load", "block" or "make-https"
};

void PrintTo(const FilterCase& row, std::ostream* out) { *out << row.name; }

class NavigationFilterRules : public ::testing::TestWithParam<FilterCase> {};

TEST_P(NavigationFilterRules, StopsTopFrameLoadsOffTheServiceBeforeTheirRequest) {
  EXPECT_EQ(GetParam().action, outcome(navigation_filter_rules(service_hosts), GetParam().url, GetParam().top_frame));
}

INSTANTIATE_TEST_SUITE_P(
    , NavigationFilterRules,
    ::testing::Values(
        FilterCase{"service", "https://velto.test/en/login", true, "load"},
        FilterCase{"service_port", "https://velto.test:8443/x", true, "load"},
        FilterCase{"subdomain", "https://mail.velto.test/", true, "load"},
        FilterCase{"deep_subdomain", "https://a.b.velto.test/", true, "load"},
        FilterCase{"plain_http_upgraded", "http://velto.test/en/login", true, "make-https"},
        FilterCase{"plain_http_subdomain_upgraded", "http://mail.velto.test/", true, "make-https"},
        FilterCase{"plain_http_other_port", "http://velto.test:3000/", true, "block"},
        FilterCase{"other_host", "https://other.test/", true, "block"},
        FilterCase{"look_alike_suffix", "https://velto.test.evil.example/", true, "block"},
        FilterCase{"look_alike_prefix", "https://evilvelto.test/", true, "block"},
        FilterCase{"look_alike_dash", "https://evil-velto.test/", true, "block"},
        FilterCase{"user_name_is_service", "https://velto.test@evil.example/", true, "block"},
        FilterCase{"user_name_before_subdomain", "https://x@evil.example/.velto.test/", true, "block"},
        FilterCase{"path_names_service", "https://evil.example/velto.test/", true, "block"},
        FilterCase{"query_names_service", "https://evil.example/?https://velto.test/", true, "block"},
        FilterCase{"dot_not_escaped", "https://veltoxtest/", true, "block"},
        FilterCase{"mailto", "mailto:ada@velto.test", true, "block"},
        FilterCase{"file", "file:///etc/passwd", true, "block"},
        FilterCase{"frame_of_other_host", "https://other.test/", false, "load"},
        FilterCase{"frame_plain_http_of_service", "http://velto.test/", false, "make-https"},
        FilterCase{"frame_plain_http_other_port", "http://mail.velto.test:3001/", false, "block"},
        FilterCase{"frame_plain_http_elsewhere", "http://other.test/", false, "load"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(NavigationFilterPatterns, EscapesEveryByteOfAHostThatIsNotALetterDigitOrDash) {
  EXPECT_EQ("^https://[^/@?#:]+\\.a\\.b-c(:[0-9]+)?/", host_pattern_regex("*.a.b-c"));
  // Left unescaped, "+" would repeat the letter before it and "(" would open a group that is never
  // closed, making the expression invalid.
  EXPECT_EQ("^https://a\\+b\\(c(:[0-9]+)?/", host_pattern_regex("a+b(c"));
}

struct WithoutFilterCase {
  const char* name;
  std::string url;
  bool allowed;
};

void PrintTo(const WithoutFilterCase& row, std::ostream* out) { *out << row.name; }

class NavigationWithoutFilter : public ::testing::TestWithParam<WithoutFilterCase> {};

TEST_P(NavigationWithoutFilter, FailsClosed) {
  EXPECT_EQ(GetParam().allowed, may_navigate_without_filter(GetParam().url, service_hosts));
}

// This check can only allow or refuse, so plain http of the service is refused here where the
// rules would upgrade it. Host case is ignored, but a trailing dot makes a different name and is
// refused. The about:, data: and blob: addresses are allowed although they name no host of their
// own to compare; other schemes, such as ftp and mailto, are refused, as is an address that can't
// be parsed.
INSTANTIATE_TEST_SUITE_P(
    , NavigationWithoutFilter,
    ::testing::Values(WithoutFilterCase{"service", "https://velto.test/en/login", true},
                      WithoutFilterCase{"subdomain_and_port", "https://mail.velto.test:444/x", true},
                      WithoutFilterCase{"upper_case_host", "https://VELTO.test/", true},
                      WithoutFilterCase{"plain_http_of_service", "http://velto.test/", false},
                      WithoutFilterCase{"other_host", "https://other.test/", false},
                      WithoutFilterCase{"look_alike", "https://velto.test.evil.example/", false},
                      WithoutFilterCase{"user_name", "https://velto.test@evil.example/", false},
                      WithoutFilterCase{"trailing_dot", "https://velto.test./", false},
                      WithoutFilterCase{"ftp", "ftp://velto.test/", false},
                      WithoutFilterCase{"mailto", "mailto:a@velto.test", false},
                      WithoutFilterCase{"own_scheme", "bedapp://x", false},
                      WithoutFilterCase{"unparsable", "https://[::1", false},
                      WithoutFilterCase{"blank_frame", "about:blank", true},
                      WithoutFilterCase{"data", "data:text/html,x", true},
                      WithoutFilterCase{"blob", "blob:https://velto.test/1", true}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace casement::detail
