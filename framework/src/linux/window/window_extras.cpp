/*
 * Attaches to a window and its view the extras its spec asks for, and carries out the commands of
 * its key bindings. attach() leaves out what is not wanted, so run() has to cope with a missing
 * helper. The key shortcuts are made last because their commands reach the other helpers through
 * the host.
 */
#include "window/window_extras.hpp"

#include "desktop/color_scheme_follower.hpp"
#include "web/spell_checking.hpp"
#include "window/window_settings_file.hpp"

#include <algorithm>

namespace casement::linux_backend {

std::unique_ptr<WindowExtrasHost> WindowExtrasHost::attach(GtkApplication* application, GtkWindow* window,
                                                           WebKitWebView* view, const detail::WindowSpec& spec) {
  const auto& extras = spec.extras;
  auto host = std::make_unique<WindowExtrasHost>();
  host->window_ = window;
  host->view_ = view;
  host->quit_ = spec.on_quit;
  if (extras.spell_checking) enable_spell_checking();
  if (extras.follow_color_scheme) follow_desktop_color_scheme();
  const char* id = g_application_get_application_id(G_APPLICATION(application));
  // An application may have no id; without one there is no settings path, so zoom is left out.
  if (extras.zoom && id) host->zoom_ = std::make_unique<ZoomControl>(view, spec.label, window_settings_path(id));
  if (extras.context_menu) host->context_menu_ = std::make_unique<ContextMenu>(view, *extras.context_menu);
  if (spec.page_stopped || spec.unreachable) {
    host->recovery_ = PageRecovery::attach(view, spec.page_stopped, spec.unreachable);
  }
  // The bar is only opened by the find command in run(), so it is not built unless a key is bound
  // to it.
  bool finds = std::any_of(extras.keys.begin(), extras.keys.end(),
                           [](const KeyBinding& binding) { return binding.command == KeyCommand::find; });
  if (finds) host->find_bar_ = FindBar::attach(window, view);
  if (!extras.keys.empty()) {
    // The raw pointer holds because the host stays at its heap address when the unique_ptr is
    // handed on, and keys_ is destroyed before the other helpers.
    host->keys_ = std::make_unique<KeyShortcuts>(window, extras.keys,
                                                 [self = host.get()](KeyCommand command) { self->run(command); });
  }
  return host;
}

void WindowExtrasHost::run(KeyCommand command) {
  switch (command) {
    case KeyCommand::close:
      gtk_window_close(window_);  // a close request, as from the title bar
      break;
    case KeyCommand::quit:
      if (quit_) quit_();
      break;
    case KeyCommand::reload:
      // The view may be showing a recovery page in place of the real one, so recovery does the
      // reload where it exists.
      if (recovery_) {
        recovery_->reload();
      } else {
        webkit_web_view_reload(view_);
      }
      break;
    case KeyCommand::back:
    case KeyCommand::forward:
      go_through_history(command == KeyCommand::back);
      break;
    case KeyCommand::zoom_in:
      // A key may be bound without the zoom extra; it then does nothing.
      if (zoom_) zoom_->zoom_in();
      break;
    case KeyCommand::zoom_out:
      if (zoom_) zoom_->zoom_out();
      break;
    case KeyCommand::zoom_reset:
      if (zoom_) zoom_->reset();
      break;
    case KeyCommand::find:
      if (find_bar_) find_bar_->open();
      break;
  }
}

// The nearest page of the view's history in that direction, passing over
// recovery pages, which stand for a page and are never gone back to.
void WindowExtrasHost::go_through_history(bool back) {
  WebKitBackForwardList* history = webkit_web_view_get_back_forward_list(view_);
  for (int step = 1;; ++step) {
    // Negative positions lie behind the current page, positive ones ahead, and null past either
    // end stops the search. With history A, recovery page, B and B current, going back skips -1
    // and opens A at -2.
    WebKitBackForwardListItem* item = webkit_back_forward_list_get_nth_item(history, back ? -step : step);
    if (!item) return;
    if (recovery_ && recovery_->is_recovery_page(webkit_back_forward_list_item_get_uri(item))) continue;
    webkit_web_view_go_to_back_forward_list_item(view_, item);
    return;
  }
}

}  // namespace casement::linux_backend
