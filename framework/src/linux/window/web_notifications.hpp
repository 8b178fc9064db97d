#pragma once
// The web's own notifications and permission requests, for windows that
// show a web application (casement::WebAppRights):
// - documents of a granted origin (the top document and frames of that same
//   origin; the engine decides by the asking document's own origin) find
//   Notification.permission "granted" without a prompt; any other
//   document's request, and every other permission request of a page
//   (geolocation, camera, microphone, devices, pointer lock, storage), is
//   denied, with no dialog;
// - a page's notification goes to the desktop's notification server with
//   the app's name, icon and desktop entry; one with the tag of a shown one
//   takes its place; a click on it brings the window forward and fires the
//   page's click event; the page's close() takes it off the desktop, and one
//   the desktop closes fires the page's close event.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace casement::linux_backend {

struct WebNoticeSender {
  std::string app_name;
  std::string icon;           // the app's icon name in the icon theme
  std::string desktop_entry;  // the desktop entry's id without ".desktop"
};

// Once, on the loop thread, before any web view exists.
void set_web_notice_sender(WebNoticeSender sender);

// Documents of `origin` ("https://mail.example") get notification
// permission; before the first web view of the origin.
void grant_web_notifications(const std::string& origin);

// Answers `view`'s permission requests, and shows its pages' notifications,
// which bring `window` forward when clicked.
void attach_web_notifications(WebKitWebView* view, GtkWindow* window);

// The engine (WebKitGTK 2.50) sends every Notification.requestPermission()
// to the view's permission request, which names no origin: granting it
// would grant whichever frame asked. So every request is denied, and a
// script in each frame's page world answers requestPermission() with the
// engine's own Notification.permission where that is "granted" (the
// origins granted above), as a browser answers for a granted origin. A page
// that undoes the script only gets the refusal.
void add_notification_permission_answer(WebKitUserContentManager* manager);

}  // namespace casement::linux_backend
