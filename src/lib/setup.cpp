#include "setup.hpp"

#include "app_constants.hpp"
#include "deep_links.hpp"
#include "main_window.hpp"
#include "navigate_listener.hpp"
#include "service_origin.hpp"  // generated
#include "tray.hpp"

#include <casement/url/url.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace velto {

namespace {

casement::url::Url start_url() {
  auto parsed = casement::url::Url::parse(std::string(service_origin) + std::string(start_path));
  if (!parsed) {
    std::fprintf(stderr, "valid start URL: %s\n", parsed.error().message.c_str());
    std::fflush(stderr);
    std::_Exit(1);
  }
  return std::move(parsed).value();
}

}  // namespace

// The order matters: the window and the tray exist before any sign-in link
// is handled, and the link listener is in place before the links that
// started the application are fetched.
casement::Result<void> setup_app(casement::AppHandle& app) {
  auto window = create_main_window(app, start_url());
  if (!window) return window.error();
  attach_window_events(window.value());
  register_navigate_listener(app);
  if (auto tray = create_tray(app); !tray) return tray;
  connect_deep_links(app);
  return {};
}

}  // namespace velto
