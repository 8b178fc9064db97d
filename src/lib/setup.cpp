#include "setup.hpp"

#include "app_constants.hpp"
#include "deep_links.hpp"
#include "main_window.hpp"
#include "navigate_listener.hpp"
#include "service_origin.hpp"  // generated
#include "tray.hpp"

#include <casement/command_line.hpp>
#include <casement/image.hpp>
#include <casement/url/url.hpp>

#include <string>

namespace velto {

casement::Result<ShellParts> prepare_shell(const casement::Context& context, const std::vector<std::string>& arguments) {
  auto start = casement::url::Url::parse(std::string(service_origin) + std::string(start_path));
  if (!start) return casement::Error{"valid start URL: " + start.error().message};
  auto icon = casement::decode_png(context.tray_icon_png);
  if (!icon) return casement::Error{"failed to decode embedded tray icon: " + icon.error().message};
  return ShellParts{std::move(start).value(), std::move(icon).value(),
                    read_start_options(arguments)};
}

// The order matters: the window and the tray exist before any sign-in link
// is handled, and the link listener is in place before the links that
// started the application are fetched.
casement::Result<void> setup_app(casement::AppHandle& app, const ShellParts& parts) {
  auto window = create_main_window(app, parts.start_url, !parts.options.hidden);
  if (!window) return window.error();
  attach_window_events(window.value());
  register_navigate_listener(app);
  if (auto tray = create_tray(app, parts.tray_icon); !tray) return tray;
  connect_deep_links(app);
  if (parts.options.autostart) {
    app.request_autostart(autostart_command_line(), "Velto Desktop starts with your session, its window hidden");
  }
  return {};
}

}  // namespace velto
