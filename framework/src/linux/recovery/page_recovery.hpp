#pragma once
// Room recovery/: keeping a web view on a page when its process ends or
// its server cannot be reached. Its decisions are neutral (core/extras).
//
// Keeps a web view on its page when the page cannot be shown.
//
// The page's process ended: the page is loaded again, once; a second end
// within a minute shows the "page stopped" page, and later ends within a
// minute of the last leave the view alone (core/extras/crash_guard.hpp).
// A load of the top frame failed for want of a network or of an answer:
// the "unreachable" page shows, and the page is loaded again as soon as
// the system reports the network back, or as soon as its server takes a
// connection, tried on a bounded schedule (core/extras/retry_schedule.hpp).
//
// Recovery pages are the application's local pages, shown in place of the
// failed page with its URL in their query; their own buttons go back to it.
// They never reach the navigation hook: they are not navigations but the
// view's own content, and they fetch nothing.

#include "core/extras/crash_guard.hpp"
#include "core/platform.hpp"
#include "gobject.hpp"

#include <webkit2/webkit2.h>

#include <memory>
#include <optional>
#include <string>

namespace casement::linux_backend {

class PageRecovery : public std::enable_shared_from_this<PageRecovery> {
 public:
  using LocalPage = detail::WindowSpec::LocalPage;

  static std::shared_ptr<PageRecovery> attach(WebKitWebView* view, std::optional<LocalPage> page_stopped,
                                              std::optional<LocalPage> unreachable);
  ~PageRecovery();
  PageRecovery(const PageRecovery&) = delete;
  PageRecovery& operator=(const PageRecovery&) = delete;

  // Loads the page again; on a recovery page, the page it stands for.
  void reload();
  // Whether `uri` is one of the recovery pages.
  bool is_recovery_page(const char* uri) const;

 private:
  PageRecovery(WebKitWebView* view, std::optional<LocalPage> page_stopped, std::optional<LocalPage> unreachable);
  std::optional<std::string> target_of(const char* uri) const;
  // The page the view shows or stands for.
  std::string current_target() const;
  void show(const LocalPage& page, const std::string& target);
  void load_later(std::string uri);
  void schedule_retry();
  void retry_now();
  void stop_retrying();

  static void on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static void on_network_changed(GNetworkMonitor*, gboolean available, gpointer self);

  WebKitWebView* view_;  // not owned; outlives this
  std::optional<LocalPage> page_stopped_;
  std::optional<LocalPage> unreachable_;
  detail::CrashGuard crash_guard_;
  // The last page of the network the view committed to.
  std::string last_page_;
  // While the unreachable page shows: the page it stands for, tries so far.
  std::optional<std::string> waiting_for_;
  unsigned attempts_ = 0;
  guint retry_timer_ = 0;
  GRef<GCancellable> probe_;
};

}  // namespace casement::linux_backend
