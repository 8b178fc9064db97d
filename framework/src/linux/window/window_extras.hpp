#pragma once
// What a window adds to its web view (casement/window_extras.hpp), attached
// once the window and its view exist.

#include "core/platform.hpp"
#include "window/context_menu.hpp"
#include "window/find_bar.hpp"
#include "window/key_shortcuts.hpp"
#include "recovery/page_recovery.hpp"
#include "window/zoom_control.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace casement::linux_backend {

class WindowExtrasHost {
 public:
  static std::unique_ptr<WindowExtrasHost> attach(GtkApplication* application, GtkWindow* window,
                                                  WebKitWebView* view, const detail::WindowSpec& spec);

 private:
  void run(KeyCommand command);
  void go_through_history(bool back);

  GtkWindow* window_ = nullptr;  // not owned; outlive this
  WebKitWebView* view_ = nullptr;
  std::function<void()> quit_;
  std::unique_ptr<ZoomControl> zoom_;
  std::unique_ptr<ContextMenu> context_menu_;
  std::shared_ptr<PageRecovery> recovery_;
  std::unique_ptr<FindBar> find_bar_;
  std::unique_ptr<KeyShortcuts> keys_;  // last: its commands use the others
};

}  // namespace casement::linux_backend
