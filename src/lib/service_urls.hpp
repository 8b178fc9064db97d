#pragma once
// The service's URL rules: locale segments, the desktop app paths, the
// sign-in page of a locale, and how values are put into service URLs. All
// functions are pure and total; paths are compared byte for byte.

#include <string>
#include <string_view>

namespace velto {

// The host of the build-time service origin.
std::string_view service_host();

// The path with its leading slashes collapsed to one and its locale segment
// (2 to 6 ASCII letters or "-") removed. Always begins with "/".
std::string strip_locale_prefix(std::string_view path);

// Whether the path, without its locale, belongs to the application proper
// and may load in the main window.
bool is_desktop_app_path(std::string_view path);

// `origin` + "/" + the path's locale (else "en") + "/login".
std::string desktop_login_url(std::string_view origin, std::string_view path);

// Percent-encodes every byte but ASCII letters, digits and "-._~", with
// upper-case hexadecimal digits.
std::string component_encode(std::string_view value);

// `origin` + "/api/auth/desktop/complete?code=" + the encoded code.
std::string sign_in_completion_url(std::string_view origin, std::string_view code);

// `origin` + "/en/account/thread/" + the encoded thread identifier.
std::string thread_url(std::string_view origin, std::string_view thread_id);

}  // namespace velto
