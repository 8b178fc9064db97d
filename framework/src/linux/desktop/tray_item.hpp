#pragma once
// Room desktop/: the session's services as the back end reaches them: the
// tray item and its menu, desktop notices, the launcher entry, the portal
// file chooser and colour scheme, launch links and activation tokens, and
// the activity line. Each file talks to one service over D-Bus or GIO and
// includes nothing of window/, web/ or downloads/.
//
// The tray icon as a StatusNotifierItem of our own on the session bus. Tray
// hosts find items through org.kde.StatusNotifierWatcher; the item registers
// with each watcher that appears, also long after start, and simply waits
// while there is none.

#include "core/platform.hpp"
#include "gobject.hpp"
#include "desktop/tray_menu.hpp"

#include <gio/gio.h>

#include <memory>
#include <optional>
#include <string>

namespace casement::linux_backend {

class StatusNotifierItem final : public detail::NativeTray {
 public:
  static Result<std::unique_ptr<StatusNotifierItem>> create(detail::TraySpec spec);
  ~StatusNotifierItem() override;

 private:
  StatusNotifierItem(detail::TraySpec spec, GRef<GDBusConnection> bus);
  Result<void> export_item();
  void register_with_watcher();
  void deliver(const TrayEvent& event, GDBusMethodInvocation* invocation);
  void flush();
  static const char* status();

  static void on_method_call(GDBusConnection*, const gchar* sender, const gchar* path, const gchar* interface,
                             const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                             gpointer self);
  static GVariant* on_get_property(GDBusConnection*, const gchar* sender, const gchar* path,
                                   const gchar* interface, const gchar* property, GError** error, gpointer self);
  static void on_name_acquired(GDBusConnection*, const gchar* name, gpointer self);
  static void on_watcher_appeared(GDBusConnection*, const gchar* name, const gchar* owner, gpointer self);
  static void on_watcher_vanished(GDBusConnection*, const gchar* name, gpointer self);
  static void on_registered(GObject* bus, GAsyncResult* result, gpointer self);

  detail::TraySpec spec_;
  GRef<GDBusConnection> bus_;
  GRef<GCancellable> cancellable_;
  glib::Variant icon_pixmap_;
  std::string bus_name_;
  std::unique_ptr<DbusMenu> menu_;
  guint object_id_ = 0;
  guint own_id_ = 0;
  guint watch_id_ = 0;
  bool name_owned_ = false;
  bool watcher_present_ = false;
  unsigned activity_watch_ = 0;
  unsigned badge_watch_ = 0;
};

}  // namespace casement::linux_backend
