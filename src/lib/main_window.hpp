#pragma once

#include <casement/app.hpp>
#include <casement/url/url.hpp>

#include <string>

namespace velto {

// "Mozilla/5.0 VeltoDesktop/<version> (<framework>; macOS)".
std::string main_window_user_agent();

// The one window of the shell, on `start`, with its page script.
// Built hidden (not `visible`), it loads its page all the same.
casement::Result<casement::Window> create_main_window(casement::AppHandle& app, const casement::url::Url& start,
                                                      bool visible = true);

// What the window adds to its page, as a browser tab would: zoom kept between
// runs, spelling, the desktop's colour scheme, the browser's keys, a context
// menu with "Open Link in Browser" and "Copy Link Address", and the local
// pages shown when the service's page stopped or cannot be reached.
casement::WindowExtras main_window_extras(const casement::AppHandle& app);

// A close request hides the window; the page stays loaded.
void attach_window_events(casement::Window window);

// Unminimises, shows and focuses the main window, from any thread, as far
// as `reason` may (a request with no input of the user behind it never takes
// the focus from another program: the window asks for attention instead).
// Does nothing when there is no main window.
void focus_main_window(const casement::AppHandle& app,
                       casement::PresentReason reason = casement::PresentReason::user_action);

}  // namespace velto
