// Notifications through libnotify. Its calls block (25 s against a server
// that hangs), so they are made on the plug-in's delivering thread only.

#include "../system_notifications.hpp"

#include <casement/linux/gobject.hpp>

#include <libnotify/notify.h>

namespace casement::notification {

namespace {

// libnotify's bus proxy delivers its signals to the main context that was
// the thread's default when it was made. A private one keeps them off the
// event loop's thread (libnotify's own records are not thread-safe); it is
// drained after each call.
GMainContext* private_context() {
  thread_local GMainContext* context = [] {
    GMainContext* made = g_main_context_new();
    g_main_context_push_thread_default(made);
    return made;
  }();
  return context;
}

void drain(GMainContext* context) {
  while (g_main_context_iteration(context, FALSE)) {
  }
}

bool valid_utf8(const std::string& text) { return g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr); }

// Desktops group a notification under the application whose desktop entry
// it names, show that entry's icon and apply its do-not-disturb and per-app
// settings.
void name_the_sender(NotifyNotification* shown, const Sender& sender) {
  if (sender.desktop_entry.empty() || !valid_utf8(sender.desktop_entry)) return;
  notify_notification_set_hint(shown, "desktop-entry", g_variant_new_string(sender.desktop_entry.c_str()));
}

}  // namespace

Result<void> deliver_to_system(const Sender& sender, const Notification& notification) {
  GMainContext* context = private_context();
  if (!valid_utf8(notification.title) || !valid_utf8(notification.body)) {
    return Error{"the notification's title or body is not valid UTF-8 text without NUL characters"};
  }
  if (!notify_is_initted() && !notify_init(sender.app_name.c_str())) {
    return Error{"the notification service could not be set up"};
  }
  notify_set_app_name(sender.app_name.c_str());

  // The application's name goes with every notification; its icon is the
  // theme icon named like its desktop entry.
  const bool named = !sender.desktop_entry.empty() && valid_utf8(sender.desktop_entry);
  auto shown = glib::GRef<NotifyNotification>::adopt(
      notify_notification_new(notification.title.c_str(), notification.body.c_str(),
                              named ? sender.desktop_entry.c_str() : nullptr));
  name_the_sender(shown.get(), sender);
  GError* raw = nullptr;
  bool ok = notify_notification_show(shown.get(), &raw);
  glib::Error error(raw);
  drain(context);
  if (ok) return {};
  return Error{std::string("the notification could not be shown: ") + (error ? error->message : "unknown error")};
}

}  // namespace casement::notification
