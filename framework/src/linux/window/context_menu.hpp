#pragma once
// The web view's context menu for a single-site window: the engine's own
// items that fit (see core/extras/context_menu_policy.hpp), and for a link
// the window's "open outside" and "copy address" items first.

#include <casement/window_extras.hpp>

#include <webkit2/webkit2.h>

#include <memory>

namespace casement::linux_backend {

class ContextMenu {
 public:
  ContextMenu(WebKitWebView* view, ContextMenuSettings settings);
  ~ContextMenu();
  ContextMenu(const ContextMenu&) = delete;
  ContextMenu& operator=(const ContextMenu&) = delete;

 private:
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                  gpointer self);

  WebKitWebView* view_;  // not owned; outlives this
  // Shared with the menu's actions, which may outlive the window.
  std::shared_ptr<const ContextMenuSettings> settings_;
};

}  // namespace casement::linux_backend
