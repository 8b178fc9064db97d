#pragma once
// Room window/: the toplevel GTK window and everything it adds to its one web
// view: the window's settings file and zoom, its key bindings, the context
// menu, printing, the file chooser of <input type=file>, dropped files, the
// find bar, web notifications and the windows its web app opens itself. It may include
// web/ (the view's set-up and navigation), downloads/, recovery/ and
// desktop/, the core's seam and core/extras; never a plug-in or the app.
//
// A top-level GTK window whose whole content is one WebKit web view.

#include "core/platform.hpp"
#include "downloads/downloads.hpp"
#include "gobject.hpp"
#include "web/navigation_policy.hpp"
#include "web/page_relay.hpp"
#include "window/file_drop.hpp"
#include "window/own_windows.hpp"
#include "window/link_overlay.hpp"
#include "window/web_app.hpp"
#include "window/window_extras.hpp"

#include <casement/context.hpp>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

namespace casement::linux_backend {

class WebWindow final : public detail::NativeWindow {
 public:
  static std::unique_ptr<WebWindow> create(GtkApplication* application, detail::WindowSpec spec,
                                           const RgbaImage& icon);
  ~WebWindow() override;

  void navigate(const std::string& url) override;
  void hide() override;
  void show() override;
  void unminimize() override;
  void set_focus() override;
  void present(PresentReason reason) override;
  void close() override;
  void send_to_page(const std::string& message) override;
  void open_with_page_handler(const std::string& link) override;

 private:
  explicit WebWindow(detail::WindowSpec spec);
  void connect_signals();
  void deliver(WindowEventKind kind);

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static void on_destroy(GtkWidget*, gpointer self);
  static gboolean on_configure(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_in(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_focus_out(GtkWidget*, GdkEvent*, gpointer self);


  detail::WindowSpec spec_;
  GRef<GtkWindow> window_;
  GRef<WebKitWebView> view_;
  std::shared_ptr<NavigationPolicy> navigation_;
  std::shared_ptr<PageRelay> relay_;  // after view_: goes first
  std::unique_ptr<WindowExtrasHost> extras_;
  std::unique_ptr<DownloadClaim> downloads_;
  std::unique_ptr<OwnWindows> own_windows_;
  std::unique_ptr<FileDrop> file_drop_;
  std::unique_ptr<LinkOverlay> link_overlay_;
  std::unique_ptr<WebAppHost> web_app_;
  bool destroyed_ = false;
};

}  // namespace casement::linux_backend
