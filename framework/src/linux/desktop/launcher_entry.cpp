#include "desktop/launcher_entry.hpp"

#include "gobject.hpp"

#include <gio/gio.h>

namespace casement::linux_backend {

void update_launcher_progress(const std::string& desktop_id, std::optional<double> progress) {
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(progress.value_or(0.0)));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(progress.has_value()));
  std::string uri = "application://" + desktop_id;
  g_dbus_connection_emit_signal(bus.get(), nullptr, "/", "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

}  // namespace casement::linux_backend
