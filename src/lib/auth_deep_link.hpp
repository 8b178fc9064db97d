#pragma once
// Sign-in links: <scheme>://auth?code=CODE, the scheme the manifest registers
// for deep links ("velto"), sends the main window to the service's completion
// endpoint with the code.

#include <casement/app.hpp>
#include <casement/url/url.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// The completion URL on `origin` for a sign-in link of `scheme` (lower case),
// or nothing for any other URL.
std::optional<std::string> sign_in_link_target(const casement::url::Url& link, std::string_view scheme,
                                               std::string_view origin);

// Navigates the main window to the completion URL of every sign-in link in
// `urls` (of the first deep-link scheme of the manifest), in order, and brings the window forward after each. Other URLs are
// ignored; nothing is reported.
void handle_auth_deep_link(const casement::AppHandle& app, std::vector<casement::url::Url> urls);

}  // namespace velto
