#include "window/web_notifications.hpp"
#include "window/window_presenter.hpp"

#include "compat.hpp"
#include "desktop/desktop_notices.hpp"
#include "gobject.hpp"
#include "web/webkit_records.hpp"
#include "web/web_context.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace casement::linux_backend {

namespace {

struct State {
  WebNoticeSender sender;
  std::vector<std::string> origins;
  bool watching = false;
};

State& state() {
  static State one;
  return one;
}

// A page's notification while it may be on the desktop.
struct Shown {
  GRef<WebKitNotification> page;
  GWeakRef window;  // the window to bring forward; may be gone
  std::string tag;
  std::uint32_t id = 0;    // the server's, once it answered
  bool withdrawn = false;  // the page closed it before the server answered
  bool closing = false;    // closed by the page or the engine, not yet withdrawn
  ~Shown() { g_weak_ref_clear(&window); }
};

std::vector<std::shared_ptr<Shown>>& shown() {
  static std::vector<std::shared_ptr<Shown>> list;
  return list;
}

void forget(const std::shared_ptr<Shown>& entry) {
  g_signal_handlers_disconnect_by_data(entry->page.get(), entry.get());
  std::erase(shown(), entry);
}

// The engine asks each new web process which origins may notify.
void on_initialize_permissions(WebKitWebContext* context, gpointer) {
  GList* allowed = nullptr;
  for (const auto& origin : state().origins) {
    allowed = g_list_prepend(allowed, webkit_security_origin_new_for_uri(origin.c_str()));
  }
  webkit_web_context_initialize_notification_permissions(context, allowed, nullptr);
  g_list_free_full(allowed, reinterpret_cast<GDestroyNotify>(webkit_security_origin_unref));
}

// What reaches here was not granted by origin: nothing is allowed.
gboolean on_permission_request(WebKitWebView*, WebKitPermissionRequest* request, gpointer) {
  webkit_permission_request_deny(request);
  return TRUE;
}

void withdraw(const std::shared_ptr<Shown>& entry) {
  if (entry->id) {
    withdraw_notice(entry->id);
    forget(entry);
  } else {
    entry->withdrawn = true;  // its answer takes it off
  }
}

// The page's close(), or the engine's own close of a notification that one
// with the same tag replaces: the engine closes it just before it shows the
// new one, which then takes its place on the desktop. So the withdrawal
// waits for the loop's next turn.
void on_page_closed(WebKitNotification*, gpointer data) {
  auto* raw = static_cast<Shown*>(data);
  auto& list = shown();
  auto found = std::find_if(list.begin(), list.end(), [&](const auto& entry) { return entry.get() == raw; });
  if (found == list.end()) return;
  (*found)->closing = true;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer weak_entry) -> gboolean {
        if (auto entry = static_cast<std::weak_ptr<Shown>*>(weak_entry)->lock(); entry && entry->closing) {
          withdraw(entry);
        }
        return G_SOURCE_REMOVE;
      },
      new std::weak_ptr<Shown>(*found), [](gpointer weak_entry) { delete static_cast<std::weak_ptr<Shown>*>(weak_entry); });
}

void clicked(const std::shared_ptr<Shown>& entry) {
  auto* window = static_cast<GtkWindow*>(g_weak_ref_get(&entry->window));
  if (window) {
    gtk_window_deiconify(window);
    gtk_widget_show(GTK_WIDGET(window));
    present_toplevel(window, PresentReason::user_action);
    g_object_unref(window);
  }
  webkit_notification_clicked(entry->page.get());
}

// The desktop closed it (dismissed, expired or withdrawn): the page is told.
void closed_on_desktop(const std::shared_ptr<Shown>& entry) {
  auto page = entry->page;
  forget(entry);
  webkit_notification_close(page.get());
}

gboolean on_show_notification(WebKitWebView*, WebKitNotification* notification, gpointer window) {
  auto entry = std::make_shared<Shown>();
  entry->page = GRef<WebKitNotification>::retain(notification);
  g_weak_ref_init(&entry->window, window);
  const char* tag = webkit_notification_get_tag(notification);
  entry->tag = tag ? tag : "";
  std::uint32_t replaces = 0;
  if (!entry->tag.empty()) {
    auto& list = shown();
    auto same = std::find_if(list.begin(), list.end(), [&](const auto& other) { return other->tag == entry->tag; });
    if (same != list.end()) {
      auto old = *same;
      replaces = old->id;
      old->closing = false;  // replaced, not withdrawn
      if (!replaces) old->withdrawn = true;  // its answer takes it off again
      forget(old);
    }
  }
  shown().push_back(entry);
  g_signal_connect(notification, "closed", G_CALLBACK(on_page_closed), entry.get());

  const auto& sender = state().sender;
  Notice notice;
  notice.app_name = sender.app_name;
  notice.summary = webkit_notification_get_title(notification) ? webkit_notification_get_title(notification) : "";
  notice.body = webkit_notification_get_body(notification) ? webkit_notification_get_body(notification) : "";
  notice.actions = {{"default", "Open"}};
  std::weak_ptr<Shown> weak = entry;
  notice.on_action = [weak](const std::string&) {
    if (auto alive = weak.lock()) clicked(alive);
  };
  notice.icon = sender.icon;
  notice.desktop_entry = sender.desktop_entry;
  notice.replaces = replaces;
  notice.on_shown = [weak](std::uint32_t id) {
    auto alive = weak.lock();
    if (!alive || alive->withdrawn) {
      withdraw_notice(id);
      if (alive) forget(alive);
      return;
    }
    alive->id = id;
  };
  notice.on_closed = [weak] {
    if (auto alive = weak.lock()) closed_on_desktop(alive);
  };
  show_notice(std::move(notice));
  return TRUE;
}

// What the page sees is all it changes: the engine shows a notification
// only for an origin it holds granted, whatever the page makes this answer.
constexpr const char* permission_answer = R"js((function () {
  "use strict";
  if (typeof Notification !== "function" || typeof Notification.requestPermission !== "function") return;
  var ask = Notification.requestPermission;
  Notification.requestPermission = function requestPermission(callback) {
    if (Notification.permission !== "granted") return ask.apply(Notification, arguments);
    if (typeof callback === "function") setTimeout(function () { callback("granted"); }, 0);
    return Promise.resolve("granted");
  };
})();)js";

}  // namespace

void add_notification_permission_answer(WebKitUserContentManager* manager) {
  UserScript script(webkit_user_script_new(permission_answer, WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES,
                                           WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

void set_web_notice_sender(WebNoticeSender sender) { state().sender = std::move(sender); }

void grant_web_notifications(const std::string& origin) {
  auto& current = state();
  if (std::find(current.origins.begin(), current.origins.end(), origin) == current.origins.end()) {
    current.origins.push_back(origin);
  }
  if (current.watching) return;
  current.watching = true;
  g_signal_connect(web_context(), "initialize-notification-permissions", G_CALLBACK(on_initialize_permissions),
                   nullptr);
}

void attach_web_notifications(WebKitWebView* view, GtkWindow* window) {
  g_signal_connect(view, "permission-request", G_CALLBACK(on_permission_request), nullptr);
  g_signal_connect(view, "show-notification", G_CALLBACK(on_show_notification), window);
}

}  // namespace casement::linux_backend
