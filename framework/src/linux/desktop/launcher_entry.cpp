/*
 * Remembers the launcher entry's last progress and count and broadcasts them as a signal. Each
 * update function changes its own half of the state, then send_update builds the message from both
 * halves.
 */
#include "desktop/launcher_entry.hpp"

#include "gobject.hpp"

#include <gio/gio.h>

namespace casement::linux_backend {

namespace {

struct LauncherState {
  std::optional<double> progress;
  std::optional<std::uint64_t> count;
};

LauncherState& launcher_state() {
  static LauncherState state;
  return state;
}

void send_update(const std::string& desktop_id) {
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  // The new value is already stored, so a later update that finds a bus carries it too.
  if (!bus) return;
  const auto& state = launcher_state();
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE("a{sv}"));
  // An absent value goes out as 0 with its visible flag false, while a progress of 0.0 is still
  // shown as an empty bar.
  g_variant_builder_add(&properties, "{sv}", "progress", g_variant_new_double(state.progress.value_or(0.0)));
  g_variant_builder_add(&properties, "{sv}", "progress-visible", g_variant_new_boolean(state.progress.has_value()));
  g_variant_builder_add(&properties, "{sv}", "count",
                        g_variant_new_int64(static_cast<gint64>(state.count.value_or(0))));
  g_variant_builder_add(&properties, "{sv}", "count-visible", g_variant_new_boolean(state.count.has_value()));
  std::string uri = "application://" + desktop_id;
  g_dbus_connection_emit_signal(bus.get(), nullptr, "/", "com.canonical.Unity.LauncherEntry", "Update",
                                g_variant_new("(sa{sv})", uri.c_str(), &properties), nullptr);
}

}  // namespace

void update_launcher_progress(const std::string& desktop_id, std::optional<double> progress) {
  launcher_state().progress = progress;
  send_update(desktop_id);
}

void update_launcher_count(const std::string& desktop_id, std::optional<std::uint64_t> count) {
  // Done before the comparison, so that a change from none to 0 sends nothing.
  if (count == std::uint64_t{0}) count.reset();
  if (launcher_state().count == count) return;
  launcher_state().count = count;
  send_update(desktop_id);
}

}  // namespace casement::linux_backend
