#pragma once
// Host patterns, the one rule for "this host or a subdomain of it": a pattern
// is a host ("example.com"), which names that host, or "*." and a host
// ("*.example.com"), which names its subdomains at any depth and not the host
// itself. Hosts are compared byte for byte as the URL parser writes them:
// lower case, and a trailing dot is part of the host.

#include <string>
#include <string_view>
#include <vector>

namespace casement::url {

struct HostPattern {
  std::string_view host;  // the host, without "*."
  bool subdomains;        // true: the subdomains of `host`, not `host`
};

HostPattern parse_host_pattern(std::string_view pattern);

// Whether `host` is a subdomain of `parent` at any depth ("a.b.example.com"
// of "example.com"; not "badexample.com", not "example.com" itself).
bool is_subdomain_of(std::string_view host, std::string_view parent);

// Whether `host` is `parent` or a subdomain of it at any depth.
bool is_host_or_subdomain(std::string_view host, std::string_view parent);

// Whether `host` is named by one of `patterns`.
bool host_matches(std::string_view host, const std::vector<std::string>& patterns);

// The patterns naming `host` and all its subdomains: {host, "*." + host}.
std::vector<std::string> host_and_subdomains(std::string_view host);

}  // namespace casement::url
