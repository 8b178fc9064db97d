/*
 * Checks host matching against one parent, velto.test, in two forms: the host with its subdomains,
 * and a wildcard that names the subdomains alone. A table row passes its host to
 * is_host_or_subdomain and to host_matches with the list from host_and_subdomains, which must
 * agree, then to host_matches with the bare wildcard. A separate test covers empty parents and
 * empty pattern lists.
 */
#include <casement/url/host_pattern.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using casement::url::host_and_subdomains;
using casement::url::host_matches;
using casement::url::is_host_or_subdomain;

struct HostCase {
  const char* name;
  const char* host;
  bool host_or_subdomain;  // of "velto.test"
  bool subdomain_pattern;  // named by "*.velto.test"
};

class HostPattern : public testing::TestWithParam<HostCase> {};

TEST_P(HostPattern, NamesTheHostAndItsSubdomainsOnly) {
  const auto& c = GetParam();
  EXPECT_EQ(c.host_or_subdomain, is_host_or_subdomain(c.host, "velto.test"));
  EXPECT_EQ(c.host_or_subdomain, host_matches(c.host, host_and_subdomains("velto.test")));
  EXPECT_EQ(c.subdomain_pattern, host_matches(c.host, {"*.velto.test"}));
}

// A subdomain needs a non-empty label and a dot before the parent: "xvelto.test" lacks the dot,
// ".velto.test" lacks the label. The comparison is exact, so upper case or a trailing dot is
// refused and callers have to pass the host in normal form.
INSTANTIATE_TEST_SUITE_P(
    Table, HostPattern,
    testing::Values(HostCase{"the_host", "velto.test", true, false},
                    HostCase{"subdomain", "mail.velto.test", true, true},
                    HostCase{"deep_subdomain", "a.b.velto.test", true, true},
                    HostCase{"look_alike_prefix", "xvelto.test", false, false},
                    HostCase{"host_as_prefix", "velto.test.other", false, false},
                    HostCase{"shorter_host", "elto.test", false, false},
                    HostCase{"empty_label", ".velto.test", false, false},
                    HostCase{"trailing_dot", "velto.test.", false, false},
                    HostCase{"upper_case", "VELTO.test", false, false},
                    HostCase{"user_name_look_alike", "velto.test@other.test", false, false},
                    HostCase{"empty", "", false, false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(HostPattern, AnEmptyParentNamesNothing) {
  EXPECT_FALSE(is_host_or_subdomain("", ""));
  // "a." ends in a dot followed by the empty parent, so a plain suffix check would accept it.
  EXPECT_FALSE(is_host_or_subdomain("a.", ""));
  EXPECT_FALSE(host_matches("velto.test", {}));
  EXPECT_FALSE(host_matches("", {""}));
}

}  // namespace
