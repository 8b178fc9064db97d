// URL parsing conformance: the web-platform-tests URL data, read in place.
#include <gtest/gtest.h>

#include "casement/url/url.hpp"
#include "wpt_data.hpp"

namespace casement::url {
namespace {

using nlohmann::json;
using testing::case_name;
using testing::load_wpt_json;

struct WptCase {
  std::string name;
  json data;  // null when the data folder is absent
};

void PrintTo(const WptCase& c, std::ostream* os) { *os << c.name << ": " << c.data.dump(); }

// One case per object of the file; a lone "absent" case when there is no file.
std::vector<WptCase> load_cases(const std::string& file, const char* input_key) {
  auto data = load_wpt_json(file);
  if (!data) return {{"absent", json()}};
  std::vector<WptCase> cases;
  for (std::size_t i = 0; i < data->size(); ++i) {
    const json& item = (*data)[i];
    if (!item.is_object()) continue;
    cases.push_back({case_name(i, item.value(input_key, std::string())), item});
  }
  return cases;
}

std::string name_of(const ::testing::TestParamInfo<WptCase>& info) { return info.param.name; }

#define SKIP_WHEN_ABSENT()                                            \
  if (GetParam().data.is_null()) {                                    \
    GTEST_SKIP() << "web-platform-tests data not found (VELTO_WPT_DIR)"; \
  }

// urltestdata.json: parse input against base; compare every component or
// expect failure.
class UrlTestData : public ::testing::TestWithParam<WptCase> {};

TEST_P(UrlTestData, Parses) {
  SKIP_WHEN_ABSENT();
  const json& c = GetParam().data;
  const std::string input = c.at("input");
  std::optional<Url> base;
  if (c.contains("base") && !c.at("base").is_null()) {
    base = Url::try_parse(c.at("base").get<std::string>());
    ASSERT_TRUE(base) << "base does not parse";
  }
  auto url = Url::try_parse(input, base ? &*base : nullptr);
  if (c.value("failure", false)) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
    return;
  }
  ASSERT_TRUE(url) << "failed to parse";
  EXPECT_EQ(url->href(), c.at("href").get<std::string>());
  if (c.contains("origin")) {
    EXPECT_EQ(url->origin(), c.at("origin").get<std::string>());
  }
  EXPECT_EQ(url->protocol(), c.at("protocol").get<std::string>());
  EXPECT_EQ(url->username(), c.at("username").get<std::string>());
  EXPECT_EQ(url->password(), c.at("password").get<std::string>());
  EXPECT_EQ(url->host(), c.at("host").get<std::string>());
  EXPECT_EQ(url->hostname(), c.at("hostname").get<std::string>());
  EXPECT_EQ(url->port(), c.at("port").get<std::string>());
  EXPECT_EQ(url->pathname(), c.at("pathname").get<std::string>());
  EXPECT_EQ(url->search(), c.at("search").get<std::string>());
  EXPECT_EQ(url->hash(), c.at("hash").get<std::string>());
  // A serialisation parses back to itself.
  auto again = Url::try_parse(url->href());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->href(), url->href());
}

INSTANTIATE_TEST_SUITE_P(Wpt, UrlTestData,
                         ::testing::ValuesIn(load_cases("url/resources/urltestdata.json", "input")),
                         name_of);

// Host cases: "https://" + host + "/x" parses to that ASCII host, or fails.
void expect_host(const json& c, const std::string& host_input) {
  auto url = Url::try_parse("https://" + host_input + "/x");
  if (c.at("output").is_null()) {
    EXPECT_FALSE(url) << "parsed as " << url->href();
    return;
  }
  const std::string output = c.at("output");
  ASSERT_TRUE(url) << "failed to parse";
  EXPECT_EQ(url->host(), output);
  EXPECT_EQ(url->hostname(), output);
  EXPECT_EQ(url->pathname(), "/x");
  EXPECT_EQ(url->href(), "https://" + output + "/x");
}

class ToAscii : public ::testing::TestWithParam<WptCase> {};

TEST_P(ToAscii, HostParses) {
  SKIP_WHEN_ABSENT();
  expect_host(GetParam().data, GetParam().data.at("input"));
}

INSTANTIATE_TEST_SUITE_P(Wpt, ToAscii,
                         ::testing::ValuesIn(load_cases("url/resources/toascii.json", "input")),
                         name_of);

class IdnaTestV2 : public ::testing::TestWithParam<WptCase> {};

TEST_P(IdnaTestV2, HostParses) {
  SKIP_WHEN_ABSENT();
  const std::string input = GetParam().data.at("input");
  if (input.empty()) GTEST_SKIP() << "an empty host cannot go through a URL";
  // Code points that end a host are percent-encoded so they reach the host parser.
  std::string encoded;
  for (char c : input) {
    switch (c) {
      case ':': encoded += "%3A"; break;
      case '/': encoded += "%2F"; break;
      case '?': encoded += "%3F"; break;
      case '#': encoded += "%23"; break;
      case '\\': encoded += "%5C"; break;
      default: encoded += c;
    }
  }
  expect_host(GetParam().data, encoded);
}

INSTANTIATE_TEST_SUITE_P(Wpt, IdnaTestV2,
                         ::testing::ValuesIn(load_cases("url/resources/IdnaTestV2.json", "input")),
                         name_of);

// percent-encoding.json, UTF-8 only: the query and the fragment of a URL.
class PercentEncoding : public ::testing::TestWithParam<WptCase> {};

TEST_P(PercentEncoding, QueryAndFragment) {
  SKIP_WHEN_ABSENT();
  const json& c = GetParam().data;
  const std::string input = c.at("input");
  const std::string output = c.at("output").at("utf-8");
  auto url = Url::try_parse("https://doesnotmatter.invalid/?" + input + "#" + input);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->search(), "?" + output);
  EXPECT_EQ(url->hash(), "#" + output);
}

INSTANTIATE_TEST_SUITE_P(Wpt, PercentEncoding,
                         ::testing::ValuesIn(load_cases("url/resources/percent-encoding.json",
                                                        "input")),
                         name_of);

}  // namespace
}  // namespace casement::url
