/*
 * Reacts to signals from the web view and the network monitor to put a local page in place of a
 * dead or unreachable one and bring the real page back. A failed load records its address in
 * waiting_for_, queues the local page and starts a timer. The timer or a network notice then
 * probes the server: a connection sends the view there, a failure raises attempts_ and sets the
 * next timer. Committing a page that is not a recovery page ends the wait. Deferred work holds
 * weak references, so it does nothing once the recovery is gone.
 */
#include "recovery/page_recovery.hpp"

#include "core/extras/recovery_url.hpp"
#include "core/extras/retry_schedule.hpp"

#include <gio/gio.h>

namespace casement::linux_backend {

namespace {

using Weak = std::weak_ptr<PageRecovery>;

bool is_web_page(const char* uri) {
  return uri && (g_str_has_prefix(uri, "https://") || g_str_has_prefix(uri, "http://"));
}

// A load that failed for want of a network or of an answer from its server
// (no route, no name, refused, reset, timed out). Cancelled and refused
// loads, TLS failures and what the engine cannot show keep their usual end.
bool is_unreachable(const GError* error) {
  if (!error) return false;
  if (error->domain == G_IO_ERROR) return error->code != G_IO_ERROR_CANCELLED;
  if (error->domain == G_RESOLVER_ERROR) return true;
  if (error->domain == WEBKIT_NETWORK_ERROR) {
    return error->code == WEBKIT_NETWORK_ERROR_FAILED || error->code == WEBKIT_NETWORK_ERROR_TRANSPORT;
  }
  return false;
}

// Runs `work` with the recovery, if it still lives, from the loop later.
template <class Work>
void later(const Weak& weak, Work work) {
  struct Call {
    Weak weak;
    Work work;
  };
  // The destroy notify frees the call whether or not the source ran, and the locked reference
  // keeps the recovery alive while the work runs.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* call = static_cast<Call*>(data);
        if (auto self = call->weak.lock()) call->work(*self);
        return G_SOURCE_REMOVE;
      },
      new Call{weak, std::move(work)}, [](gpointer data) { delete static_cast<Call*>(data); });
}

}  // namespace

PageRecovery::PageRecovery(WebKitWebView* view, std::optional<LocalPage> page_stopped,
                           std::optional<LocalPage> unreachable)
    : view_(view), page_stopped_(std::move(page_stopped)), unreachable_(std::move(unreachable)) {}

std::shared_ptr<PageRecovery> PageRecovery::attach(WebKitWebView* view, std::optional<LocalPage> page_stopped,
                                                   std::optional<LocalPage> unreachable) {
  // The signals below carry a plain pointer and no reference, so the destructor must disconnect
  // them. The caller has to keep the returned pointer, or the recovery ends at once.
  std::shared_ptr<PageRecovery> self(new PageRecovery(view, std::move(page_stopped), std::move(unreachable)));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), self.get());
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), self.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get());
  g_signal_connect(g_network_monitor_get_default(), "network-changed", G_CALLBACK(on_network_changed), self.get());
  return self;
}

// The view must still exist here. A probe cancelled at this point calls back later, finds its weak
// pointer empty and only frees its data.
PageRecovery::~PageRecovery() {
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(g_network_monitor_get_default(), this);
  stop_retrying();
}

std::optional<std::string> PageRecovery::target_of(const char* uri) const {
  if (!uri) return std::nullopt;
  for (const auto* page : {&page_stopped_, &unreachable_}) {
    if (!*page) continue;
    if (auto target = detail::recovery_target(uri, (*page)->url)) return target;
  }
  return std::nullopt;
}

// Matched by prefix, since the address shown carries the target in its query after the page's own
// URL.
bool PageRecovery::is_recovery_page(const char* uri) const {
  if (!uri) return false;
  for (const auto* page : {&page_stopped_, &unreachable_}) {
    if (*page && g_str_has_prefix(uri, (*page)->url.c_str())) return true;
  }
  return false;
}

// A recovery page gives the page it stands for and a web page gives itself; anything else, a null
// address included, falls back to the last committed web page. The result is empty when there was
// none, which callers must allow for.
std::string PageRecovery::current_target() const {
  const char* uri = webkit_web_view_get_uri(view_);
  if (auto target = target_of(uri)) return *target;
  if (is_web_page(uri)) return uri;
  return last_page_;
}

void PageRecovery::reload() {
  const char* uri = webkit_web_view_get_uri(view_);
  if (is_recovery_page(uri)) {
    if (auto target = target_of(uri)) load_later(*target);
    return;
  }
  webkit_web_view_reload(view_);
}

void PageRecovery::show(const LocalPage& page, const std::string& target) {
  later(weak_from_this(), [page, target](PageRecovery& self) {
    auto url = detail::recovery_page_url(page.url, target);
    // The URL is the document's own too (its base), so that its script reads the query.
    webkit_web_view_load_alternate_html(self.view_, page.html.c_str(), url.c_str(), url.c_str());
  });
}

void PageRecovery::load_later(std::string uri) {
  if (uri.empty()) return;
  later(weak_from_this(), [uri = std::move(uri)](PageRecovery& self) {
    webkit_web_view_load_uri(self.view_, uri.c_str());
  });
}

void PageRecovery::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  auto target = self->current_target();
  switch (self->crash_guard_.on_process_ended(detail::CrashGuard::Clock::now())) {
    case detail::CrashResponse::reload:
      self->load_later(target);
      break;
    case detail::CrashResponse::show_stopped_page:
      if (self->page_stopped_ && !target.empty()) self->show(*self->page_stopped_, target);
      break;
    case detail::CrashResponse::nothing:
      break;
  }
}

gboolean PageRecovery::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  if (!self->unreachable_ || !is_web_page(uri) || !is_unreachable(error)) return FALSE;
  // Tries go on from where they were while the same page stays out of reach.
  if (self->waiting_for_ != uri) self->attempts_ = 0;
  self->waiting_for_ = uri;
  self->show(*self->unreachable_, uri);
  self->schedule_retry();
  // TRUE marks the failure as handled, so the engine does not put its own error page over the
  // local one.
  return TRUE;
}

void PageRecovery::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<PageRecovery*>(data);
  const char* uri = webkit_web_view_get_uri(view);
  // The unreachable page commits too; going on from here would clear waiting_for_ and stop the
  // retries while it shows.
  if (self->is_recovery_page(uri)) return;
  if (is_web_page(uri)) self->last_page_ = uri;
  self->waiting_for_.reset();
  self->attempts_ = 0;
  self->stop_retrying();
}

void PageRecovery::on_network_changed(GNetworkMonitor*, gboolean available, gpointer data) {
  auto* self = static_cast<PageRecovery*>(data);
  if (available && self->waiting_for_) self->retry_now();
}

void PageRecovery::schedule_retry() {
  if (retry_timer_) g_source_remove(retry_timer_);
  auto delay = detail::retry_delay(attempts_);
  retry_timer_ = g_timeout_add_seconds_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(delay.count()),
      [](gpointer data) -> gboolean {
        if (auto self = static_cast<Weak*>(data)->lock()) {
          // The source removes itself on return, so its id is forgotten first; a later
          // g_source_remove would otherwise get an id that is already gone.
          self->retry_timer_ = 0;
          self->retry_now();
        }
        return G_SOURCE_REMOVE;
      },
      new Weak(weak_from_this()), [](gpointer data) { delete static_cast<Weak*>(data); });
}

void PageRecovery::stop_retrying() {
  if (retry_timer_) g_source_remove(retry_timer_);
  retry_timer_ = 0;
  if (probe_) g_cancellable_cancel(probe_.get());
  probe_ = {};
}

// Whether the server takes a connection, before the view is sent there: a
// load that fails again would only replace the page with itself. Nothing is
// requested; the connection is closed at once.
void PageRecovery::retry_now() {
  // One probe at a time: a network notice that arrives during a probe is dropped, and the running
  // probe decides what comes next.
  if (!waiting_for_ || probe_) return;
  // Used only when the address names no port: https alone gives 443, while https with port 8443 is
  // probed on 8443.
  guint16 port = g_str_has_prefix(waiting_for_->c_str(), "https://") ? 443 : 80;
  auto address = GRef<GSocketConnectable>::adopt(g_network_address_parse_uri(waiting_for_->c_str(), port, nullptr));
  if (!address) return;
  probe_ = GRef<GCancellable>::adopt(g_cancellable_new());
  auto client = GRef<GSocketClient>::adopt(g_socket_client_new());
  g_socket_client_set_timeout(client.get(), 10);
  g_socket_client_connect_async(
      client.get(), address.get(), probe_.get(),
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Weak> weak(static_cast<Weak*>(data));
        GError* raw = nullptr;
        auto connection =
            GRef<GSocketConnection>::adopt(g_socket_client_connect_finish(G_SOCKET_CLIENT(source), result, &raw));
        glib::Error error(raw);
        bool cancelled = g_error_matches(error.get(), G_IO_ERROR, G_IO_ERROR_CANCELLED);
        if (connection) g_io_stream_close(G_IO_STREAM(connection.get()), nullptr, nullptr);
        auto self = weak->lock();
        // A cancelled probe must leave before touching probe_, which may already hold a newer
        // probe.
        if (cancelled || !self) return;
        self->probe_ = {};
        if (!self->waiting_for_) return;
        if (connection) {
          // waiting_for_ stays set until the load commits, so if this load fails too,
          // on_load_failed sees the same address and keeps the count.
          webkit_web_view_load_uri(self->view_, self->waiting_for_->c_str());
        } else {
          // The first wait after a failed load uses retry_delay(0); one failed probe makes the
          // next retry_delay(1).
          ++self->attempts_;
          self->schedule_retry();
        }
      },
      new Weak(weak_from_this()));
}

}  // namespace casement::linux_backend
