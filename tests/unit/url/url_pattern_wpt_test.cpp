// URL pattern conformance: the web-platform-tests URL Pattern data, read in
// place, driven the way the data's own harness drives a URLPattern.
#include <gtest/gtest.h>

#include <map>

#include "casement/url/url_pattern.hpp"
#include "wpt_data.hpp"

namespace casement::url {
namespace {

using nlohmann::json;

// Names as the data spells them. pattern_string and component_result have no branch for "hash" but
// return it for whatever they don't recognise, so a new name here needs a branch in both, and an
// entry in kEarlier.
const char* const kComponents[] = {"protocol", "username", "password", "hostname",
                                   "port",     "pathname", "search",   "hash"};

UrlPatternInit init_from(const json& object) {
  UrlPatternInit init;
  // An absent key leaves its field untouched, while a key given as "" stores an empty string; the
  // two mean different things to a pattern. A value that is not a string makes get() throw.
  auto read = [&](const char* key, std::optional<std::string>& field) {
    if (object.contains(key)) field = object.at(key).get<std::string>();
  };
  read("protocol", init.protocol);
  read("username", init.username);
  read("password", init.password);
  read("hostname", init.hostname);
  read("port", init.port);
  read("pathname", init.pathname);
  read("search", init.search);
  read("hash", init.hash);
  read("baseURL", init.base_url);
  return init;
}

UrlPatternOptions options_from(const json& object) {
  UrlPatternOptions options;
  options.ignore_case = object.value("ignoreCase", false);
  return options;
}

// new URLPattern(...args), or an error (a TypeError in script).
std::optional<casement::Result<UrlPattern>> construct(const json& args) {
  // The outer optional is empty when the argument list itself is refused; a pattern that fails to
  // compile comes back as an error inside the Result. check_case accepts either where the data
  // expects an error.
  if (args.empty()) return UrlPattern::compile(UrlPatternInit{});
  if (args[0].is_string()) {
    // (input, options, baseURL): the options object lands in the base URL slot.
    if (args.size() > 2 && args[1].is_object()) return std::nullopt;
    std::optional<std::string> base;
    UrlPatternOptions options;
    for (std::size_t i = 1; i < args.size(); ++i) {
      if (args[i].is_string()) base = args[i].get<std::string>();
      if (args[i].is_object()) options = options_from(args[i]);
    }
    // The view points into the local `base`, which lives until the call has returned.
    return UrlPattern::compile(args[0].get<std::string>(), options,
                               base ? std::optional<std::string_view>(*base) : std::nullopt);
  }
  if (args.size() > 1 && args[1].is_string()) return std::nullopt;  // init plus base URL
  UrlPatternOptions options = args.size() > 1 ? options_from(args[1]) : UrlPatternOptions{};
  return UrlPattern::compile(init_from(args[0]), options);
}

// pattern.exec(...inputs); nothing inside when the call itself throws.
std::optional<std::optional<UrlPatternResult>> execute(const UrlPattern& pattern,
                                                       const json& inputs) {
  // With no inputs the pattern runs against an empty init, as construct compiles one from no
  // arguments.
  if (inputs.empty()) return pattern.exec(UrlPatternInit{});
  if (inputs[0].is_string()) {
    if (inputs.size() > 1) {
      // A named string keeps the bytes alive while exec reads them through the view.
      std::string base = inputs[1].get<std::string>();
      return pattern.exec(inputs[0].get<std::string>(), std::string_view(base));
    }
    return pattern.exec(inputs[0].get<std::string>());
  }
  if (inputs.size() > 1) return std::nullopt;  // init plus base URL throws
  return pattern.exec(init_from(inputs[0]));
}

// Returns a reference into `p`, so the pattern must outlive its use.
const std::string& pattern_string(const UrlPattern& p, std::string_view component) {
  if (component == "protocol") return p.protocol();
  if (component == "username") return p.username();
  if (component == "password") return p.password();
  if (component == "hostname") return p.hostname();
  if (component == "port") return p.port();
  if (component == "pathname") return p.pathname();
  if (component == "search") return p.search();
  return p.hash();
}

// Returns a reference into `r`; check_case keeps the whole result in a local while it compares.
const UrlPatternComponentResult& component_result(const UrlPatternResult& r,
                                                  std::string_view component) {
  if (component == "protocol") return r.protocol;
  if (component == "username") return r.username;
  if (component == "password") return r.password;
  if (component == "hostname") return r.hostname;
  if (component == "port") return r.port;
  if (component == "pathname") return r.pathname;
  if (component == "search") return r.search;
  return r.hash;
}

// An entry without the key lists nothing, so callers need not test for it first.
bool listed(const json& entry, const char* key, std::string_view component) {
  if (!entry.contains(key)) return false;
  for (const auto& item : entry.at(key)) {
    if (item == component) return true;
  }
  return false;
}

// The pattern string the harness expects when the case does not spell it out.
std::string default_pattern_string(const json& entry, std::string_view component) {
  // The order of the checks below decides the answer: exactly empty, then the component's own
  // value, then a wildcard because an earlier component was given, then the base URL, then "*".
  const json& args = entry.at("pattern");
  // For each component, those whose presence in the init stops it from inheriting from the base
  // URL. The lookup below dereferences find() unchecked, so every name in kComponents needs an
  // entry. std::less<> lets find() take a string_view.
  static const std::map<std::string, std::vector<std::string>, std::less<>> kEarlier{
      {"protocol", {}},
      {"hostname", {"protocol"}},
      {"port", {"protocol", "hostname"}},
      {"username", {}},
      {"password", {}},
      {"pathname", {"protocol", "hostname", "port"}},
      {"search", {"protocol", "hostname", "port", "pathname"}},
      {"hash", {"protocol", "hostname", "port", "pathname", "search"}},
  };
  std::optional<Url> base;
  // The base comes from the init's baseURL or from a string second argument. If it does not parse,
  // `base` stays empty and the component ends up as "*".
  if (!args.empty() && args[0].is_object() && args[0].contains("baseURL")) {
    base = Url::try_parse(args[0].at("baseURL").get<std::string>());
  } else if (args.size() > 1 && args[1].is_string()) {
    base = Url::try_parse(args[1].get<std::string>());
  }
  if (listed(entry, "exactly_empty_components", component)) return "";
  const std::string key(component);
  // A component given as "" is not returned here; it goes on to the checks below.
  if (!args.empty() && args[0].is_object() && args[0].contains(key) &&
      !args[0].at(key).get<std::string>().empty()) {
    return args[0].at(key).get<std::string>();
  }
  if (!args.empty() && args[0].is_object()) {
    for (const auto& earlier : kEarlier.find(component)->second) {
      if (args[0].contains(earlier)) return "*";
    }
  }
  // Credentials are never taken from the base, so username and password fall through to "*".
  if (base && component != "username" && component != "password") {
    if (component == "protocol") return base->scheme();
    if (component == "hostname") return base->hostname();
    if (component == "port") return base->port();
    if (component == "pathname") return base->pathname();
    // search() starts with "?" and hash() with "#", but pattern strings leave that mark out: "?q"
    // becomes "q". The empty test keeps substr(1) from throwing on an empty string.
    if (component == "search") return base->search().empty() ? "" : base->search().substr(1);
    if (component == "hash") return base->hash().empty() ? "" : base->hash().substr(1);
  }
  return "*";
}

// A failed ASSERT returns from this function only, so the caller's loop still runs the remaining
// cases.
void check_case(const json& entry) {
  auto constructed = construct(entry.at("pattern"));
  if (entry.contains("expected_obj") && entry.at("expected_obj") == "error") {
    // The empty optional is tested first because ok() may only be called on a held Result.
    EXPECT_TRUE(!constructed || !constructed->ok()) << "compiled, expected an error";
    return;
  }
  ASSERT_TRUE(constructed) << "pattern arguments refused";
  ASSERT_TRUE(constructed->ok()) << constructed->error().message;
  const UrlPattern& pattern = constructed->value();

  // expected_obj may name just some components, or be absent; the rest are worked out by
  // default_pattern_string.
  const json expected_obj = entry.value("expected_obj", json::object());
  for (const char* component : kComponents) {
    std::string expected = expected_obj.contains(component)
                               ? expected_obj.at(component).get<std::string>()
                               : default_pattern_string(entry, component);
    EXPECT_EQ(pattern_string(pattern, component), expected) << "pattern string of " << component;
  }

  // A case without inputs becomes an empty array, which execute turns into a match against an
  // empty init.
  const json inputs = entry.value("inputs", json::array());
  auto result = execute(pattern, inputs);
  // A missing expected_match reads as null, which further down means that no match is expected.
  const json expected_match = entry.value("expected_match", json());
  if (expected_match == "error") {
    // Two levels of optional: the outer one is empty when the call throws, the inner one when the
    // pattern does not match.
    EXPECT_FALSE(result) << "exec() did not throw";
    return;
  }
  ASSERT_TRUE(result) << "exec() threw";
  if (!expected_match.is_object()) {
    EXPECT_FALSE(result->has_value()) << "matched, expected no match";
    return;
  }
  ASSERT_TRUE(result->has_value()) << "no match, expected one";
  for (const char* component : kComponents) {
    json expected_component;
    if (expected_match.contains(component)) {
      expected_component = expected_match.at(component);
    } else {
      // A component the data leaves out is expected to have matched the empty string. A "*"
      // pattern captures that as group "0" with value "", whereas an exactly empty pattern has no
      // group at all.
      expected_component = {{"input", ""}, {"groups", json::object()}};
      if (!listed(entry, "exactly_empty_components", component)) {
        expected_component["groups"]["0"] = "";
      }
    }
    const UrlPatternComponentResult& actual = component_result(**result, component);
    EXPECT_EQ(actual.input, expected_component.at("input").get<std::string>())
        << "input of " << component;
    std::map<std::string, std::optional<std::string>> expected_groups;
    for (const auto& [name, value] : expected_component.at("groups").items()) {
      // A null in the data stands for a group that took no part in the match, which differs from
      // one that captured "".
      expected_groups[name] =
          value.is_null() ? std::nullopt : std::optional<std::string>(value.get<std::string>());
    }
    // Copying into a map makes the comparison independent of the order in which the groups are
    // held.
    std::map<std::string, std::optional<std::string>> actual_groups(actual.groups.begin(),
                                                                    actual.groups.end());
    EXPECT_EQ(actual_groups, expected_groups) << "groups of " << component;
  }
}

// Every case of the data file, each under a trace naming it and its arguments.
TEST(WptUrlPattern, UrlPatternTestData) {
  auto data = testing::load_wpt_json("urlpattern/resources/urlpatterntestdata.json");
  if (!data) GTEST_SKIP() << "web-platform-tests data not found (VELTO_WPT_DIR)";
  std::size_t cases = 0;
  for (std::size_t i = 0; i < data->size(); ++i) {
    const json& entry = (*data)[i];
    // Items that are not objects are skipped, yet `i` still counts them, so the number in a trace
    // is the item's position in the file.
    if (!entry.is_object()) continue;
    ++cases;
    SCOPED_TRACE("case " + testing::case_name(i, entry.at("pattern").dump()) + ": " +
                 entry.dump(-1, ' ', false, json::error_handler_t::replace));
    check_case(entry);
  }
  // Without this, a data file holding no objects would pass with nothing checked.
  EXPECT_GT(cases, 0u);
}

}  // namespace
}  // namespace casement::url
