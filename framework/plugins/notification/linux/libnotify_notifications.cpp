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

}  // namespace

Result<void> deliver_to_system(const std::string& app_name, const Notification& notification) {
  GMainContext* context = private_context();
  if (!valid_utf8(notification.title) || !valid_utf8(notification.body)) {
    return Error{"the notification's title or body is not valid UTF-8 text without NUL characters"};
  }
  if (!notify_is_initted() && !notify_init(app_name.c_str())) {
    return Error{"the notification service could not be set up"};
  }
  notify_set_app_name(app_name.c_str());

  auto shown = glib::GRef<NotifyNotification>::adopt(
      notify_notification_new(notification.title.c_str(), notification.body.c_str(), nullptr));
  GError* raw = nullptr;
  bool ok = notify_notification_show(shown.get(), &raw);
  glib::Error error(raw);
  drain(context);
  if (ok) return {};
  return Error{std::string("the notification could not be shown: ") + (error ? error->message : "unknown error")};
}

}  // namespace casement::notification
