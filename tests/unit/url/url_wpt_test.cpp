// URL parsing conformance: the web-platform-tests URL data, read in place.
#include <gtest/gtest.h>

#include "casement/url/url.hpp"
#include "wpt_data.hpp"

namespace casement::url {
namespace {

using nlohmann::json;
using testing::case_name;
using testing::load_wpt_json;

// Runs `check` on every object of a data file, each under a trace that names
// the case and its input, so that a failure says which case it was.
template <class Check>
void for_each_case(const std::string& file, const char* input_key, Check check) {
  auto data = load_wpt_json(file);
  if (!data) GTEST_SKIP() << "web-platform-tests data not found (VELTO_WPT_DIR)";
  std::size_t cases = 0;
  for (std::size_t i = 0; i < data->size(); ++i) {
    const json& item = (*data)[i];
    if (!item.is_object()) continue;
    ++cases;
    SCOPED_TRACE("case " + case_name(i, item.value(input_key, std::string())) + ": " +
                 item.dump(-1, ' ', false, json::error_handler_t::replace));
    check(item);
  }
  EXPECT_GT(cases, 0u) << file << " holds no case";
}

// urltestdata.json: parse input against base; compare every component or
// expect failure.
void check_url_test_case(const json& c) {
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

TEST(WptUrl, UrlTestData) {
  for_each_case("url/resources/urltestdata.json", "input", check_url_test_case);
}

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

TEST(WptUrl, ToAscii) {
  for_each_case("url/resources/toascii.json", "input",
                [](const json& c) { expect_host(c, c.at("input")); });
}

void check_idna_case(const json& c) {
  const std::string input = c.at("input");
  if (input.empty()) return;  // an empty host cannot go through a URL
  // Code points that end a host are percent-encoded so they reach the host parser.
  std::string encoded;
  for (char ch : input) {
    switch (ch) {
      case ':': encoded += "%3A"; break;
      case '/': encoded += "%2F"; break;
      case '?': encoded += "%3F"; break;
      case '#': encoded += "%23"; break;
      case '\\': encoded += "%5C"; break;
      default: encoded += ch;
    }
  }
  expect_host(c, encoded);
}

TEST(WptUrl, IdnaTestV2) {
  for_each_case("url/resources/IdnaTestV2.json", "input", check_idna_case);
}

// percent-encoding.json, UTF-8 only: the query and the fragment of a URL.
void check_percent_encoding_case(const json& c) {
  const std::string input = c.at("input");
  const std::string output = c.at("output").at("utf-8");
  auto url = Url::try_parse("https://doesnotmatter.invalid/?" + input + "#" + input);
  ASSERT_TRUE(url);
  EXPECT_EQ(url->search(), "?" + output);
  EXPECT_EQ(url->hash(), "#" + output);
}

TEST(WptUrl, PercentEncodingUtf8) {
  for_each_case("url/resources/percent-encoding.json", "input", check_percent_encoding_case);
}

}  // namespace
}  // namespace casement::url
