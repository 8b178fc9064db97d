#include "navigation_filter_rules.hpp"

#include <casement/downloads.hpp>
#include <casement/url/url.hpp>

#include <casement/url/host_pattern.hpp>
#include <nlohmann/json.hpp>

namespace casement::detail {

namespace {

// The engine's filter expressions know no escapes but "\"; every byte that
// is not a letter, digit or "-" is escaped.
std::string escape(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
    if (!plain) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// `scheme` "://", the host (or a label run and the host), then `port_part`
// and the path's "/".
std::string pattern_regex(std::string_view scheme, std::string_view pattern, std::string_view port_part) {
  std::string regex = "^";
  regex += scheme;
  regex += "://";
  if (auto parsed = url::parse_host_pattern(pattern); parsed.subdomains) {
    // A label run before the host: no "/", "@", "?", "#" or ":" in it, so
    // neither a user name nor a path can pass for a subdomain.
    regex += "[^/@?#:]+\\.";
    pattern = parsed.host;
  }
  regex += escape(pattern);
  regex += port_part;
  regex += "/";
  return regex;
}

nlohmann::json top_frame_documents(std::string filter) {
  return {{"url-filter", std::move(filter)}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}};
}

nlohmann::json rule(nlohmann::json trigger, const char* action) {
  return {{"trigger", std::move(trigger)}, {"action", {{"type", action}}}};
}

}  // namespace

std::string host_pattern_regex(std::string_view pattern) { return pattern_regex("https", pattern, "(:[0-9]+)?"); }

std::string navigation_filter_rules(const std::vector<std::string>& hosts) {
  auto rules = nlohmann::json::array();
  rules.push_back(rule(top_frame_documents(".*"), "block"));
  for (const auto& host : hosts) {
    rules.push_back(rule(top_frame_documents(host_pattern_regex(host)), "ignore-previous-rules"));
    // Plain http on the default port (a URL never spells out port 80) may
    // pass the block: the next rule sends it over https instead.
    rules.push_back(rule(top_frame_documents(pattern_regex("http", host, "")), "ignore-previous-rules"));
  }
  for (const auto& host : hosts) {
    // Every load of these hosts, in any frame: over https on the default
    // port; never at all over plain http on another port (a top-frame one
    // then reaches the hook like any stopped load).
    rules.push_back(rule({{"url-filter", pattern_regex("http", host, "")}}, "make-https"));
    rules.push_back(rule({{"url-filter", pattern_regex("http", host, ":[0-9]+")}}, "block"));
  }
  return rules.dump();
}

bool may_navigate_without_filter(std::string_view url, const std::vector<std::string>& hosts) {
  auto parsed = url::Url::try_parse(url);
  if (!parsed) return false;
  const auto& scheme = parsed->scheme();
  if (scheme == "about" || scheme == "data" || scheme == "blob" || scheme == "javascript") return true;
  return scheme == "https" && downloads::host_in(parsed->hostname(), hosts);
}

}  // namespace casement::detail
