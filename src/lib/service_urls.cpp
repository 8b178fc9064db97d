/*
 * Tells application pages from other service pages by path, and builds service URLs. Both halves
 * rest on the same locale test: strip_locale_prefix uses it to drop the first segment before paths
 * are compared, and desktop_login_url uses it to keep that segment. The builders join origin and
 * path as plain text, so the origin must come without a trailing slash.
 */
#include "service_urls.hpp"

#include "service_origin.hpp"  // generated

#include <casement/url/percent_encode.hpp>
#include <casement/url/url.hpp>

#include <array>
#include <string>

namespace velto {

namespace {

constexpr std::string_view default_locale = "en";

// Judges by shape alone, with no list of languages: "pt-BR" passes, "account" is too long at seven
// letters, and a digit or underscore fails.
bool is_locale_segment(std::string_view segment) {
  if (segment.size() < 2 || segment.size() > 6) return false;
  for (char c : segment) {
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (!letter && c != '-') return false;
  }
  return true;
}

// The text after the leading slashes up to the next slash or the end.
std::string_view first_segment(std::string_view path) {
  auto start = path.find_first_not_of('/');
  if (start == std::string_view::npos) return {};
  auto rest = path.substr(start);
  return rest.substr(0, rest.find('/'));
}

constexpr std::array<std::string_view, 2> exact_app_paths{"/login", "/register"};
// The closing slash is part of the match: "/de/account/x" qualifies, but "/de/account" and
// "/de/accounts/x" do not.
constexpr std::array<std::string_view, 6> app_path_prefixes{"/api/",        "/auth/",   "/account/",
                                                           "/onboarding/", "/invite/", "/__desktop__/"};

}  // namespace

std::string_view service_host() {
  // Parsed once and kept for the life of the process, so the returned view stays valid. An origin
  // that does not parse gives an empty host.
  static const std::string host = [] {
    auto parsed = casement::url::Url::try_parse(service_origin);
    return parsed ? parsed->hostname() : std::string();
  }();
  return host;
}

std::string strip_locale_prefix(std::string_view path) {
  auto start = path.find_first_not_of('/');
  if (start == std::string_view::npos) return "/";
  // For "//de/account/x" the rest is "de/account/x"; its first segment has a locale's shape, so
  // the result is "/account/x". Only one such segment is removed.
  auto rest = path.substr(start);
  auto slash = rest.find('/');
  if (slash != std::string_view::npos) {
    if (is_locale_segment(rest.substr(0, slash))) return "/" + std::string(rest.substr(slash + 1));
  } else if (is_locale_segment(rest)) {
    return "/";
  }
  return "/" + std::string(rest);
}

bool is_desktop_app_path(std::string_view path) {
  auto stripped = strip_locale_prefix(path);
  for (auto exact : exact_app_paths) {
    if (stripped == exact) return true;
  }
  for (auto prefix : app_path_prefixes) {
    if (stripped.starts_with(prefix)) return true;
  }
  return false;
}

std::string desktop_login_url(std::string_view origin, std::string_view path) {
  auto segment = first_segment(path);
  auto locale = is_locale_segment(segment) ? segment : default_locale;
  std::string url(origin);
  url += '/';
  url += locale;
  url += "/login";
  return url;
}

// Encoding keeps a value inside its place in the URL: "a/b" becomes "a%2Fb" and adds no path
// segment.
std::string component_encode(std::string_view value) {
  return casement::url::percent_encode(value, casement::url::Keep::unreserved);
}

std::string sign_in_completion_url(std::string_view origin, std::string_view code) {
  return std::string(origin) + "/api/auth/desktop/complete?code=" + component_encode(code);
}

std::string thread_url(std::string_view origin, std::string_view thread_id) {
  return std::string(origin) + "/en/account/thread/" + component_encode(thread_id);
}

}  // namespace velto
