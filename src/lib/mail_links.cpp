/*
 * Opens mailto links in the main window one after another; without that window they are dropped.
 */
#include "mail_links.hpp"

#include "app_constants.hpp"
#include "main_window.hpp"

namespace velto {

void handle_mail_links(const casement::AppHandle& app, const std::vector<casement::url::Url>& links) {
  for (const auto& link : links) {
    if (link.scheme() != "mailto") continue;
    auto window = app.get_window(main_window_label);
    if (!window) continue;
    (void)window->open_with_page_handler(link);
    // Runs whether or not the handler succeeded.
    focus_main_window(app);
  }
}

}  // namespace velto
