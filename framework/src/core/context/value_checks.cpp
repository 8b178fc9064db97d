#include "value_checks.hpp"

#include <casement/url/url.hpp>

#include <string>
#include <vector>

namespace casement::context_checks {
namespace {

bool is_alpha(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_lower_name_char(char c) { return (c >= 'a' && c <= 'z') || is_digit(c) || c == '-' || c == '_'; }

bool has_space_or_control(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte <= 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// The parts of "scheme://authority/rest" that the outline checks look at.
struct Outline {
  std::string_view scheme;
  std::string_view host;
  std::string_view port;  // without the ":"; empty when none is given
  std::string_view rest;  // path, search and fragment
};

Result<Outline> split_outline(std::string_view text) {
  if (text.empty()) return make_error("it is empty");
  if (has_space_or_control(text)) return make_error("it contains a space or a control character");
  std::size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return make_error("it has no scheme");
  Outline outline;
  outline.scheme = text.substr(0, colon);
  std::string_view after = text.substr(colon + 1);
  if (after.substr(0, 2) != "//") return make_error("\"//\" does not follow the scheme");
  after.remove_prefix(2);

  std::size_t end = after.find_first_of("/?#");
  std::string_view authority = after.substr(0, end);
  outline.rest = end == std::string_view::npos ? std::string_view{} : after.substr(end);
  if (authority.find('@') != std::string_view::npos) return make_error("it names a user");

  std::size_t port_colon = authority.rfind(':');
  if (port_colon != std::string_view::npos && authority.find(']', port_colon) == std::string_view::npos) {
    outline.port = authority.substr(port_colon + 1);
    authority = authority.substr(0, port_colon);
    if (outline.port.empty()) return make_error("the port is empty");
  }
  outline.host = authority;
  if (outline.host.empty()) return make_error("it has no host");
  return outline;
}

bool valid_scheme(std::string_view scheme) {
  if (scheme.empty() || !is_alpha(scheme.front())) return false;
  for (char c : scheme) {
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return true;
}

bool valid_port_number(std::string_view port) {
  if (port.empty() || port.size() > 5) return false;
  unsigned value = 0;
  for (char c : port) {
    if (!is_digit(c)) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  return value <= 65535;
}

// A host: a bracketed IPv6 literal, or labels of letters, digits, "-" and "_"
// between dots. `wildcards` also admits "*".
bool valid_host(std::string_view host, bool wildcards) {
  if (host.front() == '[') {
    if (host.back() != ']' || host.size() < 3) return false;
    for (char c : host.substr(1, host.size() - 2)) {
      if (!is_digit(c) && !(c >= 'a' && c <= 'f') && !(c >= 'A' && c <= 'F') && c != ':' && c != '.') return false;
    }
    return true;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t dot = host.find('.', start);
    std::string_view label = host.substr(start, dot == std::string_view::npos ? dot : dot - start);
    bool last = dot == std::string_view::npos;
    // A trailing dot (an empty last label) is allowed, an empty inner one is not.
    if (label.empty() && !(last && start > 0)) return false;
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-' && c != '_' && !(wildcards && c == '*')) return false;
    }
    if (last) return true;
    start = dot + 1;
  }
}

}  // namespace

Result<void> check_identifier(std::string_view text) {
  int labels = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    std::string_view label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (label.empty()) return make_error("it has an empty label");
    for (char c : label) {
      if (!is_alpha(c) && !is_digit(c) && c != '-') return make_error("a label holds a character other than ASCII letters, digits and \"-\"");
    }
    ++labels;
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  if (labels < 2) return make_error("it needs at least two dot-separated labels");
  return {};
}

Result<void> check_http_url(std::string_view text) {
  if (has_space_or_control(text)) return make_error("it contains a space or a control character");
  auto parsed = url::Url::parse(text);
  if (!parsed) return make_error("it does not parse (" + parsed.error().message + ")");
  const std::string& scheme = parsed.value().scheme();
  if (scheme != "http" && scheme != "https") return make_error("its scheme is not http or https");
  return {};
}

// TODO(url-pattern): compile the pattern with casement::UrlPattern::compile
// (options any_search_when_empty, any_hash_when_empty and any_path_when_root
// all true) once the URL library is part of the framework, and return its
// error. Until then only the outline is checked: a scheme (a name or "*"),
// "//", a host (letters, digits, "-", "_", "*" between dots, or a bracketed
// IPv6 literal), an optional port (a number or "*"), then a path, search or
// fragment, and no space anywhere. Pattern syntax beyond "*" (groups, named
// parts, regular expressions) is refused for now.
Result<void> check_url_pattern(std::string_view text) {
  auto outline = split_outline(text);
  if (!outline) return outline.error();
  const Outline& o = outline.value();
  if (o.scheme != "*" && !valid_scheme(o.scheme)) return make_error("its scheme is not valid");
  if (!valid_host(o.host, true)) return make_error("its host is not valid");
  if (!o.port.empty() && o.port != "*" && !valid_port_number(o.port)) {
    return make_error("its port is neither a number from 0 to 65535 nor \"*\"");
  }
  if (!o.rest.empty() && o.rest.front() != '/' && o.rest.front() != '?' && o.rest.front() != '#') {
    return make_error("its path does not start with \"/\"");
  }
  for (char c : o.rest) {
    if (c == '(' || c == ')' || c == '{' || c == '}' || c == '\\') {
      return make_error("it uses pattern syntax other than \"*\"");
    }
  }
  return {};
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
    if (!check_name(name)) {
      return make_error("it is not lower-case names joined by \":\"");
    }
    ++names;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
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
