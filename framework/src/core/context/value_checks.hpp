#pragma once
// Checks of single manifest and capability values. Each answers nothing when
// the value is good, or an error saying what is wrong with it (without the key;
// the caller adds that).

#include <casement/result.hpp>
#include <casement/url/url_pattern.hpp>

#include <string_view>

namespace casement::context_checks {

// Reverse-DNS: two or more dot-separated labels of ASCII letters, digits, hyphens.
Result<void> check_identifier(std::string_view text);

// How capability URL patterns are compiled: an empty search or fragment and a
// root path match anything there.
url::UrlPatternOptions capability_pattern_options();

// A URL pattern in constructor-string form that names a scheme and a host,
// such as "https://*.example.com/**".
Result<void> check_url_pattern(std::string_view text);

// A window or web view label glob ("*" any run, "?" one character).
Result<void> check_label_glob(std::string_view text);

// A permission identifier: lower-case names joined by ":", e.g. "core:window:allow-close".
Result<void> check_permission(std::string_view text);

// A capability identifier or plug-in name: lower-case letters, digits, "-" and "_".
Result<void> check_name(std::string_view text);

}  // namespace casement::context_checks
