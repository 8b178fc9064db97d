#include "main_window.hpp"

#include "app_constants.hpp"
#include "app_version.hpp"  // generated
#include "navigation.hpp"
#include "page_bridge.hpp"
#include "service_origin.hpp"  // generated
#include "service_urls.hpp"

#include <casement/framework.hpp>
#include <casement/url/host_pattern.hpp>

namespace velto {

std::string main_window_user_agent() {
  // The platform word is fixed: the service tells desktop builds apart by it.
  return "Mozilla/5.0 VeltoDesktop/" + std::string(application_version) + " (" +
         std::string(casement::framework_name) + "; macOS)";
}

casement::Result<casement::Window> create_main_window(casement::AppHandle& app, const casement::url::Url& start,
                                                      bool visible) {
  return casement::WindowBuilder(app, std::string(main_window_label), casement::ExternalUrl{start.href()})
      .title(std::string(application_title))
      .visible(visible)
      .inner_size(main_window_width, main_window_height)
      .min_inner_size(main_window_min_width, main_window_min_height)
      .user_agent(main_window_user_agent())
      .initialization_script(page_bridge_script(application_title), casement::ScriptFrames::main_frame_only)
      .on_navigation([app](const casement::url::Url& url) { return handle_main_window_navigation(app, url); })
      .on_new_window([app](const casement::url::Url& url) { handle_new_window_request(app, url); })
      .navigation_hosts(casement::url::host_and_subdomains(service_host()))
      .extras(main_window_extras(app))
      .download_hosts(casement::url::host_and_subdomains(service_host()))
      // As in a browser: its own notifications and windows, and a sign-in
      // that outlives a restart.
      .web_app({std::string(service_origin), true, true,
                // Only the app's own pages: never a sign-in completion or another path
                // that the main window would not show.
                [](const casement::url::Url& url) {
                  return decide_main_window_navigation(url, service_origin, service_host()).kind ==
                         NavigationDecision::Kind::allow;
                },
                casement::url::host_and_subdomains(service_host())})
      .build();
}

casement::WindowExtras main_window_extras(const casement::AppHandle& app) {
  casement::WindowExtras extras;
  extras.zoom = true;
  extras.spell_checking = true;
  extras.follow_color_scheme = true;
  extras.keys = casement::standard_key_bindings();
  casement::ContextMenuSettings menu;
  menu.open_link_outside_label = std::string(open_link_in_browser_label);
  menu.copy_link_label = std::string(copy_link_address_label);
  // A link leaves the same way as the navigation hook sends pages outside.
  menu.open_outside = [app](const std::string& url) { (void)open_outside(app, url); };
#ifndef NDEBUG
  menu.inspector = true;  // development builds only
#endif
  extras.context_menu = std::move(menu);
  extras.recovery = {std::string(page_stopped_page), std::string(unreachable_page)};
  // The service's pages may register its compose page for mail links and
  // show its unread count (setAppBadge, or "(N)" before its title).
  extras.web_app = casement::WebAppSettings{std::string(service_origin), {"mailto"}};
  extras.link_overlay = true;
  return extras;
}

void attach_window_events(casement::Window window) {
  window.on_window_event([window](casement::WindowEvent& event) mutable {
    if (event.kind() != casement::WindowEventKind::close_requested) return;
    event.prevent_close();
    (void)window.hide();
  });
}

void focus_main_window(const casement::AppHandle& app, casement::PresentReason reason) {
  auto window = app.get_window(main_window_label);
  if (!window) return;
  (void)window->present(reason);
}

}  // namespace velto
