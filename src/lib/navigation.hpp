#pragma once
// The main window's navigation policy: service application pages stay in the
// window, other service pages go to the sign-in page, plain http on the
// service is loaded over https instead, web, mail and phone addresses are
// opened outside by the system, and everything else is dropped.

#include <casement/app.hpp>
#include <casement/url/url.hpp>
#include <opener/opener.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The target a service page asks to open outside through
// "/__desktop__/open-external?url=...": the first "url" value, decoded.
std::optional<std::string> desktop_external_opener_target(const casement::url::Url& url);

struct NavigationDecision {
  enum class Kind { allow, open_outside, sign_in, load_instead, refuse };
  Kind kind;
  // open_outside: the URL to open; sign_in: the sign-in URL; load_instead:
  // the URL to load in the window instead
  std::string target;

  friend bool operator==(const NavigationDecision&, const NavigationDecision&) = default;
};

// What the main window does with a navigation to `url`, for the service at
// `origin` whose host is `host`.
NavigationDecision decide_main_window_navigation(const casement::url::Url& url, std::string_view origin,
                                                 std::string_view host);

// What a request for a new window (a link's target, window.open) leads to:
// the URL, or the open-external path's target, opened outside if the system
// may be handed it; refused otherwise. Never a load in the window.
NavigationDecision decide_new_window_request(const casement::url::Url& url, std::string_view host);

// The navigation hook: decides `url` for the build's service and carries the
// decision out (opens outside, or posts the sign-in page to the main window).
// True lets the navigation go ahead.
bool handle_main_window_navigation(const casement::AppHandle& app, const casement::url::Url& url);

// The new-window hook: opens the request's URL outside or drops it.
void handle_new_window_request(const casement::AppHandle& app, const casement::url::Url& url);

// The shell's one way of handing a URL to the system: `text` goes to the
// system's default handler when the system may be handed it (see
// casement::url::url_for_system), and `done` (optional) gets the system's
// answer later. Otherwise nothing is opened and the refusal is returned.
casement::Result<void> open_outside(const casement::AppHandle& app, std::string_view text,
                                    casement::opener::OpenDone done = {});

}  // namespace velto
