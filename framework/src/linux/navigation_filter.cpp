#include "navigation_filter.hpp"

#include <nlohmann/json.hpp>

namespace casement::linux_backend {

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

nlohmann::json top_frame_documents(std::string filter) {
  return {{"url-filter", std::move(filter)}, {"resource-type", {"document"}}, {"load-context", {"top-frame"}}};
}

}  // namespace

std::string host_pattern_regex(std::string_view pattern) {
  std::string regex = "^https?://";
  if (pattern.starts_with("*.")) {
    // A label run before the host: no "/", "@", "?", "#" or ":" in it, so
    // neither a user name nor a path can pass for a subdomain.
    regex += "[^/@?#:]+\\.";
    pattern.remove_prefix(2);
  }
  regex += escape(pattern);
  regex += "(:[0-9]+)?/";
  return regex;
}

std::string navigation_filter_rules(const std::vector<std::string>& hosts) {
  auto rules = nlohmann::json::array();
  rules.push_back({{"trigger", top_frame_documents(".*")}, {"action", {{"type", "block"}}}});
  for (const auto& host : hosts) {
    rules.push_back(
        {{"trigger", top_frame_documents(host_pattern_regex(host))}, {"action", {{"type", "ignore-previous-rules"}}}});
  }
  return rules.dump();
}

}  // namespace casement::linux_backend
