#pragma once
// Content-filter rules that stop top-frame document loads before their
// request leaves the machine, except for a list of hosts. Frames inside the
// page are never matched.

#include <string>
#include <string_view>
#include <vector>

namespace casement::linux_backend {

// The engine's rule list (JSON): block every top-frame document, then lift
// the block for http and https URLs on `hosts` (any port). A pattern is a
// host ("example.com") or "*." and a host for its subdomains at any depth.
std::string navigation_filter_rules(const std::vector<std::string>& hosts);

// The rule list's regular expression for one host pattern.
std::string host_pattern_regex(std::string_view pattern);

}  // namespace casement::linux_backend
