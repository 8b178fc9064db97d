/*
 * Checks single text values and returns the first problem found as a phrase that the caller can
 * put after its key. check_url_pattern looks at the outline of the text before compiling it, and
 * check_permission applies check_name to each part between colons. The functions keep no state and
 * can be called in any order.
 */
#include "value_checks.hpp"

#include <casement/url/url.hpp>
#include <casement/url/url_pattern.hpp>

#include <string>

namespace casement::context_checks {
namespace {

bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_name_char(char c) { return (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '_'; }

bool has_space_or_control(std::string_view text) {
  for (char c : text) {
    // Where char is signed, bytes from 0x80 up would be negative and count as control characters;
    // the cast lets non-ASCII text through.
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// What every capability pattern spells out: a scheme, "//", a host (with or
// without a port) and no space; the rest is left to the pattern compiler.
Result<void> check_outline(std::string_view text) {
  if (text.empty()) return make_error("it is empty");
  if (has_space_or_control(text)) return make_error("it contains a space or a control character");
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return make_error("it has no scheme");
  std::string_view after = text.substr(colon + 1);
  if (after.substr(0, 2) != "//") return make_error("\"//\" does not follow the scheme");
  after.remove_prefix(2);

  // The authority ends at the first "/", "?" or "#", or at the end of the text, so an "@" in the
  // path is not taken for a user.
  std::string_view authority = after.substr(0, after.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos) return make_error("it names a user");
  std::size_t port_colon = authority.rfind(':');
  // A last colon with "]" after it lies inside an IPv6 literal. "[::1]" is therefore kept whole,
  // while "[::1]:80" is cut to "[::1]". Without any colon the search starts at npos and finds
  // nothing.
  bool colon_in_ipv6_literal = authority.find(']', port_colon) != std::string_view::npos;
  if (port_colon != std::string_view::npos && !colon_in_ipv6_literal) authority = authority.substr(0, port_colon);
  if (authority.empty()) return make_error("it has no host");
  return {};
}

}  // namespace

Result<void> check_identifier(std::string_view text) {
  int labels = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    // Catches empty text, a leading or trailing dot, and two dots in a row.
    if (label.empty()) return make_error("it has an empty label");
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-') {
        return make_error("a label holds a character other than ASCII letters, digits and \"-\"");
      }
    }
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2) return make_error("it needs at least two dot-separated labels");
  return {};
}

// The pattern must spell out a scheme, "//" and a host: the URL pattern
// syntax alone would read "https:/example.org/**" as any host with the path
// "/example.org/**", which a capability never means.
Result<void> check_url_pattern(std::string_view text) {
  if (auto outline = check_outline(text); !outline) return outline;
  auto compiled = url::UrlPattern::compile(text, capability_pattern_options());
  if (!compiled) return make_error("it does not compile (" + compiled.error().message + ")");
  return {};
}

// resolve_access compiles with these same options, so a pattern accepted by check_url_pattern also
// compiles there. A change here alters which URLs existing capabilities match.
url::UrlPatternOptions capability_pattern_options() {
  url::UrlPatternOptions options;
  options.any_search_when_empty = true;
  options.any_hash_when_empty = true;
  options.any_path_when_root = true;
  return options;
}

Result<void> check_label_glob(std::string_view text) {
  if (text.empty()) return make_error("it is empty");
  if (has_space_or_control(text)) return make_error("it contains a space or a control character");
  return {};
}

Result<void> check_permission(std::string_view text) {
  std::size_t start = 0;
  int names = 0;
  while (true) {
    std::size_t colon = text.find(':', start);
    std::string_view name = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    // check_name refuses empty text, so "a::b", ":a" and "a:" all fail here. Its own message is
    // replaced by one about the whole permission.
    if (!check_name(name)) {
      return make_error("it is not lower-case names joined by \":\"");
    }
    ++names;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  // "core:window:allow-close" counts three names; a lone "core" counts one and is refused.
  if (names < 2) return make_error("it names no plug-in (\"<plug-in>:<permission>\")");
  return {};
}

Result<void> check_name(std::string_view text) {
  if (text.empty()) return make_error("it is empty");
  for (char c : text) {
    if (!is_lower_name_char(c)) return make_error("it holds a character other than a-z, 0-9, \"-\" and \"_\"");
  }
  return {};
}

}  // namespace casement::context_checks
