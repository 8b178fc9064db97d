#pragma once
// The main window's navigation policy: service application pages stay in the
// window, other service pages go to the sign-in page, everything else is
// opened outside by the system.

#include <casement/app.hpp>
#include <casement/url/url.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The target a service page asks to open outside through
// "/__desktop__/open-external?url=...": the first "url" value, decoded.
std::optional<std::string> desktop_external_opener_target(const casement::url::Url& url);

struct NavigationDecision {
  enum class Kind { allow, open_outside, sign_in };
  Kind kind;
  std::string target;  // open_outside: the text to open; sign_in: the sign-in URL

  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

// What the main window does with a navigation to `url`, for the service at
// `origin` whose host is `host`.
NavigationDecision decide_main_window_navigation(const casement::url::Url& url, std::string_view origin,
                                                 std::string_view host);

// The navigation hook: decides `url` for the build's service and carries the
// decision out (opens outside, or posts the sign-in page to the main window).
// True lets the navigation go ahead.
bool handle_main_window_navigation(const casement::AppHandle& app, const casement::url::Url& url);

// Opens `text` with the system's default handler; the outcome is not looked at.
void open_outside(const casement::AppHandle& app, std::string text);

}  // namespace velto
