#include "desktop/color_scheme_follower.hpp"

#include "core/extras/color_scheme.hpp"
#include "gobject.hpp"

#include <gio/gio.h>
#include <gtk/gtk.h>

#include <optional>

namespace casement::linux_backend {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* settings_interface = "org.freedesktop.portal.Settings";
constexpr const char* appearance = "org.freedesktop.appearance";
constexpr const char* color_scheme_key = "color-scheme";

struct Follower {
  GRef<GDBusConnection> bus;
  // The toolkit's own preference, before the portal's answer is applied.
  gboolean toolkit_prefers_dark = FALSE;
  // The portal has no ReadOne: Read is asked instead.
  bool read_only = false;
};

// The engine reads the toolkit's setting, live, for every web view.
void apply(Follower& follower, detail::ColorScheme scheme) {
  GtkSettings* settings = gtk_settings_get_default();
  if (!settings) return;
  gboolean dark = detail::prefers_dark(scheme, follower.toolkit_prefers_dark) ? TRUE : FALSE;
  g_object_set(settings, "gtk-application-prefer-dark-theme", dark, nullptr);
}

// The portal's value: "u", or "v" holding it (once or twice, as Read gives it).
std::optional<std::uint32_t> scheme_value(GVariant* value) {
  glib::Variant current(g_variant_ref(value));
  while (g_variant_is_of_type(current.get(), G_VARIANT_TYPE_VARIANT)) {
    current.reset(g_variant_get_variant(current.get()));
  }
  if (!g_variant_is_of_type(current.get(), G_VARIANT_TYPE_UINT32)) return std::nullopt;
  return g_variant_get_uint32(current.get());
}

void on_setting_changed(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*,
                        GVariant* parameters, gpointer data) {
  const gchar* name_space = nullptr;
  const gchar* key = nullptr;
  GVariant* raw = nullptr;
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ssv)"))) return;
  g_variant_get(parameters, "(&s&sv)", &name_space, &key, &raw);
  glib::Variant value(raw);
  if (g_strcmp0(name_space, appearance) == 0 && g_strcmp0(key, color_scheme_key) == 0) {
    if (auto scheme = scheme_value(value.get())) {
      apply(*static_cast<Follower*>(data), detail::color_scheme_from_portal(*scheme));
    }
  }
}

void read_setting(Follower& follower, const char* method);

void on_read(GObject* source, GAsyncResult* result, gpointer data) {
  auto* follower = static_cast<Follower*>(data);
  GError* raw = nullptr;
  glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  glib::Error error(raw);
  if (!reply) {
    // Portals older than ReadOne have Read only; without a portal the
    // toolkit's theme stays in charge.
    bool no_read_one = g_error_matches(error.get(), G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD);
    if (no_read_one && !follower->read_only) {
      follower->read_only = true;
      read_setting(*follower, "Read");
    }
    return;
  }
  GVariant* boxed = nullptr;
  g_variant_get(reply.get(), "(v)", &boxed);
  glib::Variant value(boxed);
  if (auto scheme = scheme_value(value.get())) apply(*follower, detail::color_scheme_from_portal(*scheme));
}

void read_setting(Follower& follower, const char* method) {
  g_dbus_connection_call(follower.bus.get(), portal_name, portal_path, settings_interface, method,
                         g_variant_new("(ss)", appearance, color_scheme_key), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NONE, -1, nullptr, on_read, &follower);
}

}  // namespace

void follow_desktop_color_scheme() {
  static Follower* follower = nullptr;  // lives as long as the process
  if (follower) return;
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  follower = new Follower{std::move(bus), FALSE, false};
  if (GtkSettings* settings = gtk_settings_get_default()) {
    g_object_get(settings, "gtk-application-prefer-dark-theme", &follower->toolkit_prefers_dark, nullptr);
  }
  // Subscribed before the first read, so that no change falls between them.
  // From any sender: a forged change would only switch the pages' colours.
  g_dbus_connection_signal_subscribe(follower->bus.get(), nullptr, settings_interface, "SettingChanged", portal_path,
                                     appearance, G_DBUS_SIGNAL_FLAGS_NONE, on_setting_changed, follower, nullptr);
  read_setting(*follower, "ReadOne");
}

}  // namespace casement::linux_backend
