#pragma once
// The windows a web application opens itself: a window.open of a URL of the
// app's origin (one the app allows), asked by the opener's top document of
// that same origin (by the address the engine's request gives as its
// referrer; a frame, whose referrer may name the service while its origin
// is opaque, another origin, or a document that sends no referrer gets
// today's rules), opens a real toplevel on a view related to the opener, so
// the page gets the window object back (print views, picture viewers, a
// message in a window of its own). The window has the size the features
// ask (within bounds), the opener window's navigation hook, navigation
// filter and guard, download hosts, keys, find bar, context menu, printing
// and file chooser, and its notifications rules. The engine gives a related
// view its opener's content manager, so the opener window's scripts (the
// page API and its relay) run there too. The page's window.close() or the
// window's close button really closes it.

#include "core/platform.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

namespace casement::linux_backend {

class OwnWindows {
 public:
  // `spec` is the opener window's; `parent` gives the windows their icon.
  OwnWindows(GtkApplication* application, const detail::WindowSpec& spec, GtkWindow* parent);
  ~OwnWindows();
  OwnWindows(const OwnWindows&) = delete;
  OwnWindows& operator=(const OwnWindows&) = delete;

  // The engine's `create`: a new view for the request, or null when it is
  // not the app's own.
  WebKitWebView* open(WebKitWebView* opener, WebKitNavigationAction* action);

 private:
  struct Child;
  static void on_ready_to_show(WebKitWebView*, gpointer child);
  static void on_view_close(WebKitWebView*, gpointer child);
  static void on_destroy(GtkWidget*, gpointer child);
  static void on_title(GObject*, GParamSpec*, gpointer child);
  void forget(Child* child);

  GtkApplication* application_;  // not owned; outlives this
  GtkWindow* parent_;            // not owned; outlives this
  detail::WindowSpec spec_;      // what the children take over
  std::vector<std::unique_ptr<Child>> children_;
};

}  // namespace casement::linux_backend
