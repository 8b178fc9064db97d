#pragma once
// Content-filter rules that stop top-frame document loads before their
// request leaves the machine, except for a list of hosts, and keep plain http
// off those hosts. Frames of other hosts are never matched.

#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

// The engine's rule list (JSON): block every top-frame document, then lift
// the block for https URLs on `hosts` (any port) and for http URLs on their
// default port, which every load, in any frame, then makes over https
// instead; plain http on another port of `hosts` is blocked in every frame.
// A pattern is a host ("example.com") or "*." and a host for its subdomains
// at any depth.
std::string navigation_filter_rules(const std::vector<std::string>& hosts);

// Without the filter (it could not be compiled anywhere): whether a
// navigation of any frame (the engine's navigation actions do not tell the
// top frame from another) may make its request. Only https URLs of `hosts`
// may, and URLs that make no request (about:, data:, blob:, javascript:),
// which the top-frame guard decides; plain http and every other host and
// scheme are refused. Deny by default: what does not parse is refused.
bool may_navigate_without_filter(std::string_view url, const std::vector<std::string>& hosts);

// The rule list's regular expression for https URLs of one host pattern.
std::string host_pattern_regex(std::string_view pattern);

}  // namespace casement::detail
