/*
 * Sends a single RequestBackground call to the desktop portal over the session bus, with the
 * command line to start and the reason to show. The reply carries a request handle and not the
 * user's answer, so on_requested looks only for a failed call.
 */
#include "desktop/background_portal.hpp"

#include "gobject.hpp"

#include <gio/gio.h>

#include <cstdio>

namespace casement::linux_backend {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* background_interface = "org.freedesktop.portal.Background";

void on_requested(GObject* bus, GAsyncResult* result, gpointer) {
  GError* raw = nullptr;
  glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
  glib::Error error(raw);
  if (error) std::fprintf(stderr, "cannot ask the desktop to start with the session: %s\n", error->message);
}

}  // namespace

// `reason` and the arguments have to be valid UTF-8, which GVariant strings require.
void request_background_autostart(const std::vector<std::string>& command_line, const std::string& reason) {
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) return;
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE("a{sv}"));
  g_variant_builder_add(&options, "{sv}", "autostart", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "reason", g_variant_new_string(reason.c_str()));
  GVariantBuilder arguments;
  // With the type spelled out, even an empty command line ends as a valid array.
  g_variant_builder_init(&arguments, G_VARIANT_TYPE("as"));
  for (const auto& argument : command_line) g_variant_builder_add(&arguments, "s", argument.c_str());
  // Ending the builder gives a floating value that `options` takes over, so nothing is released
  // here.
  g_variant_builder_add(&options, "{sv}", "commandline", g_variant_builder_end(&arguments));
  // The parent window is unnamed: the request comes from the command line.
  g_dbus_connection_call(bus.get(), portal_name, portal_path, background_interface, "RequestBackground",
                         g_variant_new("(sa{sv})", "", &options), nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                         on_requested, nullptr);
}

}  // namespace casement::linux_backend
