#pragma once
// Content-filter rules that stop top-frame document loads before their
// request leaves the machine, except for a list of hosts, and keep plain http
// off those hosts. Frames of other hosts are never matched.

#include <string>
#include <string_view>
#include <vector>

namespace casement::linux_backend {

// The engine's rule list (JSON): block every top-frame document, then lift
// the block for https URLs on `hosts` (any port) and for http URLs on their
// default port, which every load, in any frame, then makes over https
// instead; plain http on another port of `hosts` is blocked in every frame.
// A pattern is a host ("example.com") or "*." and a host for its subdomains
// at any depth.
std::string navigation_filter_rules(const std::vector<std::string>& hosts);

// The rule list's regular expression for https URLs of one host pattern.
std::string host_pattern_regex(std::string_view pattern);

}  // namespace casement::linux_backend
