/*
 * Matches hosts byte for byte against patterns that are an exact name or "*." plus a parent, so
 * letter case must already agree.
 */
#include <casement/url/host_pattern.hpp>

#include <algorithm>

namespace casement::url {

HostPattern parse_host_pattern(std::string_view pattern) {
  if (pattern.starts_with("*.")) return {pattern.substr(2), true};
  return {pattern, false};
}

bool is_subdomain_of(std::string_view host, std::string_view parent) {
  if (parent.empty()) return false;
  // For "a.example.com" under "example.com", 13 > 12 and host[1] is the dot; "badexample.com" has
  // 'd' before the parent and fails.
  return host.size() > parent.size() + 1 && host.ends_with(parent) && host[host.size() - parent.size() - 1] == '.';
}

bool is_host_or_subdomain(std::string_view host, std::string_view parent) {
  return (!parent.empty() && host == parent) || is_subdomain_of(host, parent);
}

bool host_matches(std::string_view host, const std::vector<std::string>& patterns) {
  // An empty host would otherwise equal an empty pattern.
  if (host.empty()) return false;
  return std::any_of(patterns.begin(), patterns.end(), [&](std::string_view text) {
    auto pattern = parse_host_pattern(text);
    return pattern.subdomains ? is_subdomain_of(host, pattern.host) : host == pattern.host;
  });
}

std::vector<std::string> host_and_subdomains(std::string_view host) {
  // Both are needed, as the "*." pattern does not match the bare host.
  return {std::string(host), "*." + std::string(host)};
}

}  // namespace casement::url
