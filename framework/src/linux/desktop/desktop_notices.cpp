/*
 * Sends notices to the desktop's notification server and routes its signals back to the callbacks
 * of the notice they name. The first use opens the bus and subscribes to both signals; the reply
 * to Notify then brings the id under which show_notice files the callbacks. The functions share
 * one Shown state without a lock, so they belong on the thread whose main loop delivers the
 * replies and signals.
 */
#include "desktop/desktop_notices.hpp"

#include "gobject.hpp"

#include <gio/gio.h>

#include <map>
#include <memory>

namespace casement::linux_backend {

namespace {

constexpr const char* server_name = "org.freedesktop.Notifications";
constexpr const char* server_path = "/org/freedesktop/Notifications";
// After 25 seconds without a reply the call fails, and the callbacks waiting for it are dropped.
constexpr int server_call_timeout_ms = 25000;

// The notices the server still shows, by the id it gave them.
struct Shown {
  GRef<GDBusConnection> bus;
  guint action_watch = 0;
  guint closed_watch = 0;
  // Kept apart from `closed` because the two are dropped at different moments when a notice
  // closes.
  std::map<guint32, std::function<void(const std::string&)>> handlers;
  std::map<guint32, std::function<void()>> closed;
};

Shown& shown() {
  static Shown state;
  return state;
}

void on_action_invoked(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                       GVariant* parameters, gpointer) {
  guint32 id = 0;
  const gchar* key = nullptr;
  g_variant_get(parameters, "(u&s)", &id, &key);
  auto& state = shown();
  auto found = state.handlers.find(id);
  if (found == state.handlers.end() || !found->second) return;
  // Copied, because the handler may show a notice that replaces this one, which erases the entry
  // while it runs.
  auto handler = found->second;
  handler(key);
}

void on_closed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
               gpointer) {
  guint32 id = 0;
  guint32 reason = 0;
  g_variant_get(parameters, "(uu)", &id, &reason);
  if (auto found = shown().closed.find(id); found != shown().closed.end()) {
    // Taken out of the map before it runs, so that it runs once and may itself change the map.
    auto closed = std::move(found->second);
    shown().closed.erase(found);
    if (closed) closed();
  }
  // The action, if any, comes before the close: dropped after it.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) -> gboolean {
        // At low priority this waits until signals already queued have been handled. The id
        // travels in the pointer itself, so there is nothing to free.
        shown().handlers.erase(GPOINTER_TO_UINT(data));
        return G_SOURCE_REMOVE;
      },
      GUINT_TO_POINTER(id), nullptr);
}

// The signals are subscribed before the first Notify can go out. A failure to get the bus is not
// remembered, so the next call tries again.
GDBusConnection* connection() {
  auto& state = shown();
  if (state.bus) return state.bus.get();
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  if (!bus) return nullptr;
  state.bus = GRef<GDBusConnection>::adopt(bus);
  state.action_watch = g_dbus_connection_signal_subscribe(bus, nullptr, server_name, "ActionInvoked", server_path,
                                                          nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_action_invoked,
                                                          nullptr, nullptr);
  state.closed_watch = g_dbus_connection_signal_subscribe(bus, nullptr, server_name, "NotificationClosed",
                                                          server_path, nullptr, G_DBUS_SIGNAL_FLAGS_NONE, on_closed,
                                                          nullptr, nullptr);
  return bus;
}

bool valid_utf8(const std::string& text) {
  return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr);
}

}  // namespace

void show_notice(Notice notice) {
  GDBusConnection* bus = connection();
  // GVariant strings must be UTF-8: a bad summary or body drops the notice, while a bad icon or
  // desktop entry is merely left out.
  if (!bus || !valid_utf8(notice.summary) || !valid_utf8(notice.body)) return;
  GVariantBuilder actions;
  g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
  for (const auto& action : notice.actions) {
    // The server expects keys and labels in turn in one flat list: two actions give key, label,
    // key, label.
    g_variant_builder_add(&actions, "s", action.key.c_str());
    g_variant_builder_add(&actions, "s", action.label.c_str());
  }
  GVariantBuilder hints;
  g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
  if (!notice.desktop_entry.empty() && valid_utf8(notice.desktop_entry)) {
    g_variant_builder_add(&hints, "{sv}", "desktop-entry", g_variant_new_string(notice.desktop_entry.c_str()));
  }
  const std::string icon = valid_utf8(notice.icon) ? notice.icon : "";
  // A replaced notice closes without a NotificationClosed: its handlers go.
  if (notice.replaces != 0) {
    shown().handlers.erase(notice.replaces);
    shown().closed.erase(notice.replaces);
  }
  struct Handlers {
    std::function<void(const std::string&)> on_action;
    std::function<void(std::uint32_t)> on_shown;
    std::function<void()> on_closed;
  };
  // The reply comes after this function has returned, so the callbacks move to the heap and the
  // reply's callback frees them.
  auto* handlers = new Handlers{std::move(notice.on_action), std::move(notice.on_shown), std::move(notice.on_closed)};
  g_dbus_connection_call(
      bus, server_name, server_path, server_name, "Notify",
      g_variant_new("(susssasa{sv}i)", notice.app_name.c_str(), notice.replaces, icon.c_str(),
                    notice.summary.c_str(), notice.body.c_str(), &actions, &hints, -1),
      G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, server_call_timeout_ms, nullptr,
      [](GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Handlers> given(static_cast<Handlers*>(data));
        glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
        if (!reply) return;
        guint32 id = 0;
        g_variant_get(reply.get(), "(u)", &id);
        // Filed before on_shown runs, so that on_shown may already replace or withdraw the notice.
        if (given->on_action) shown().handlers[id] = std::move(given->on_action);
        if (given->on_closed) shown().closed[id] = std::move(given->on_closed);
        if (given->on_shown) given->on_shown(id);
      },
      handlers);
}

void withdraw_notice(std::uint32_t id) {
  GDBusConnection* bus = connection();
  // 0 stands for no notice. The callbacks stay filed until the server reports the close, so
  // on_closed runs for a withdrawn notice too.
  if (!bus || id == 0) return;
  g_dbus_connection_call(bus, server_name, server_path, server_name, "CloseNotification", g_variant_new("(u)", id),
                         nullptr, G_DBUS_CALL_FLAGS_NONE, server_call_timeout_ms, nullptr, nullptr, nullptr);
}

}  // namespace casement::linux_backend
