#pragma once
// The address of the link under the pointer, shown at the bottom of the
// window as browsers show it: a label of the toolkit over the web view (never
// content of the page), the host in bold, shortened in the middle to fit the
// window (core/extras/link_display.hpp).

#include "gobject.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace casement::linux_backend {

class LinkOverlay {
 public:
  // Puts `view` in an overlay with the label; the overlay is what the window holds.
  static std::unique_ptr<LinkOverlay> wrap(WebKitWebView* view);
  ~LinkOverlay();
  LinkOverlay(const LinkOverlay&) = delete;
  LinkOverlay& operator=(const LinkOverlay&) = delete;

  GtkWidget* widget() const { return GTK_WIDGET(overlay_.get()); }

 private:
  LinkOverlay() = default;
  void show_link(WebKitHitTestResult* hit);

  static void on_mouse_target(WebKitWebView*, WebKitHitTestResult* hit, guint modifiers, gpointer self);

  WebKitWebView* view_ = nullptr;  // the overlay holds it
  GRef<GtkOverlay> overlay_;
  GtkLabel* label_ = nullptr;  // owned by the overlay
};

}  // namespace casement::linux_backend
