#pragma once
// The web's installed-app calls of a window's pages (WebAppSettings):
// registered scheme handlers kept in the window settings file and opened for
// links handed to the application, and the badge shown in the window's
// title and on the desktop (launcher entry, tray).

#include "core/extras/app_badge.hpp"
#include "core/platform.hpp"
#include "web/web_app_hooks.hpp"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <string>

namespace casement::linux_backend {

class WebAppHost {
 public:
  // `load` loads a URL in the window as its own navigations do.
  static std::unique_ptr<WebAppHost> attach(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                                            const detail::WindowSpec& spec,
                                            std::function<void(const std::string&)> load);
  ~WebAppHost();
  WebAppHost(const WebAppHost&) = delete;
  WebAppHost& operator=(const WebAppHost&) = delete;

  void open_with_page_handler(const std::string& link);

 private:
  WebAppHost() = default;
  void receive(const WebAppMessage& message);
  void keep_handler(const WebAppMessage& message, const std::string& scheme, const std::string& url,
                    bool registering);
  void show_badge(detail::AppBadge badge);
  void read_title_badge();

  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static void on_title(WebKitWebView*, GParamSpec*, gpointer self);

  GtkWindow* window_ = nullptr;  // not owned; outlive this
  WebKitWebView* view_ = nullptr;
  WebAppSettings settings_;
  std::string title_;
  std::string settings_path_;
  std::string desktop_id_;
  std::function<void(const std::string&)> load_;
  // The document set its badge through the API: its title no longer counts.
  bool badge_from_api_ = false;
  std::unique_ptr<WebAppHooks> hooks_;
};

}  // namespace casement::linux_backend
