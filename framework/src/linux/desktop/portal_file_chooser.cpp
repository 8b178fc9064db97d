#include "desktop/portal_file_chooser.hpp"

#include "compat.hpp"
#include "gobject.hpp"

#include <gio/gio.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace casement::linux_backend {

namespace {

constexpr const char* portal_name = "org.freedesktop.portal.Desktop";
constexpr const char* portal_path = "/org/freedesktop/portal/desktop";
constexpr const char* chooser_interface = "org.freedesktop.portal.FileChooser";
constexpr const char* request_interface = "org.freedesktop.portal.Request";
constexpr guint32 response_success = 0;
// Filter entries: (0, glob pattern) or (1, MIME type).
constexpr guint32 filter_pattern = 0;
constexpr guint32 filter_mime_type = 1;

// One choice, from the version check to its one answer. Shared by whatever
// may still call back for it (a D-Bus call under way, the subscription to
// the Response signal); each holds its own reference, released when it ends,
// so that an answer before OpenFile returns, a second answer or a reply after
// the answer finds the record alive and does nothing.
struct Choice {
  GRef<GDBusConnection> bus;
  GRef<WebKitFileChooserRequest> request;
  GRef<GtkWindow> parent;
  std::string title;
  std::function<void()> otherwise;
  std::string handle;     // the portal's Request object for this choice
  guint response = 0;     // the subscription to its Response signal
  bool answered = false;  // the engine has had its one answer
};

using ChoiceRef = std::shared_ptr<Choice>;

// A reference for a callback's user data.
gpointer hold(const ChoiceRef& choice) { return new ChoiceRef(choice); }

// The reference a callback was given, taken back.
ChoiceRef release(gpointer data) {
  std::unique_ptr<ChoiceRef> held(static_cast<ChoiceRef*>(data));
  return *held;
}

void stop_listening(Choice& choice) {
  if (choice.response) g_dbus_connection_signal_unsubscribe(choice.bus.get(), std::exchange(choice.response, 0));
}

// The engine's one answer: the chosen files, or a cancel when there are none.
void answer(Choice& choice, const std::vector<std::string>& paths) {
  if (choice.answered) return;
  choice.answered = true;
  stop_listening(choice);
  if (paths.empty()) {
    webkit_file_chooser_request_cancel(choice.request.get());
    return;
  }
  std::vector<const gchar*> names;
  for (const auto& path : paths) names.push_back(path.c_str());
  names.push_back(nullptr);
  webkit_file_chooser_request_select_files(choice.request.get(), names.data());
}

// The chosen files as the engine takes them: local paths only (a portal
// hands out file:// URIs; anything else cannot be read as a file), one for
// an input that takes one.
std::vector<std::string> chosen_paths(GVariant* results, bool multiple) {
  std::vector<std::string> paths;
  gchar** raw = nullptr;
  if (!g_variant_lookup(results, "uris", "^as", &raw)) return paths;
  glib::Texts uris(raw);
  for (gchar** uri = uris.get(); *uri && (multiple || paths.empty()); ++uri) {
    if (glib::Text path{g_filename_from_uri(*uri, nullptr, nullptr)}) paths.emplace_back(path.get());
  }
  return paths;
}

void on_response(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
                 gpointer data) {
  ChoiceRef kept = *static_cast<ChoiceRef*>(data);  // answering ends the subscription that holds `data`
  Choice& choice = *kept;
  if (choice.answered) return;  // a second answer
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(ua{sv})"))) return answer(choice, {});
  guint32 response = 0;
  GVariant* raw = nullptr;
  g_variant_get(parameters, "(u@a{sv})", &response, &raw);
  glib::Variant results(raw);
  std::vector<std::string> paths;
  if (response == response_success) {
    paths = chosen_paths(results.get(), webkit_file_chooser_request_get_select_multiple(choice.request.get()));
  }
  answer(choice, paths);
}

void listen_for_response(const ChoiceRef& choice, std::string handle) {
  stop_listening(*choice);
  choice->handle = std::move(handle);
  choice->response = g_dbus_connection_signal_subscribe(
      choice->bus.get(), portal_name, request_interface, "Response", choice->handle.c_str(), nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, on_response, hold(choice), [](gpointer data) { release(data); });
}

void on_opened(GObject* source, GAsyncResult* result, gpointer data) {
  ChoiceRef choice = release(data);
  GError* raw = nullptr;
  glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &raw));
  glib::Error error(raw);
  if (choice->answered) return;  // answered before OpenFile returned
  if (!reply) {
    g_dbus_error_strip_remote_error(error.get());
    std::fprintf(stderr, "file chooser: the desktop portal refused to open it: %s\n", error->message);
    return answer(*choice, {});
  }
  const gchar* handle = nullptr;
  g_variant_get(reply.get(), "(&o)", &handle);
  // Portals older than handle_token choose the Request's path themselves.
  if (choice->handle != handle) listen_for_response(choice, handle);
}

// The path the portal gives the Request made for `token`: the caller's
// unique name without ':' and with '_' for '.', then the token.
std::string request_path(GDBusConnection* bus, const std::string& token) {
  std::string sender = g_dbus_connection_get_unique_name(bus) + 1;
  for (char& c : sender) {
    if (c == '.') c = '_';
  }
  return std::string(portal_path) + "/request/" + sender + "/" + token;
}

GVariant* filter(const char* name, guint32 kind, const gchar* const* entries) {
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE("a(us)"));
  for (const gchar* const* entry = entries; *entry; ++entry) {
    if (**entry) g_variant_builder_add(&list, "(us)", kind, *entry);
  }
  return g_variant_new("(s@a(us))", name, g_variant_builder_end(&list));
}

// The input's "accept" types as the engine gives them, chosen at first; the
// user can still pick any file, as in a browser.
void add_filters(GVariantBuilder* options, WebKitFileChooserRequest* request) {
  const gchar* const* types = webkit_file_chooser_request_get_mime_types(request);
  if (!types || !*types) return;
  const gchar* const everything[] = {"*", nullptr};
  glib::Variant accepted(g_variant_ref_sink(filter("Accepted files", filter_mime_type, types)));
  GVariantBuilder filters;
  g_variant_builder_init(&filters, G_VARIANT_TYPE("a(sa(us))"));
  g_variant_builder_add_value(&filters, accepted.get());
  g_variant_builder_add_value(&filters, filter("All files", filter_pattern, everything));
  g_variant_builder_add(options, "{sv}", "filters", g_variant_builder_end(&filters));
  g_variant_builder_add(options, "{sv}", "current_filter", accepted.get());
}

void open_file(const ChoiceRef& choice) {
  static unsigned counter = 0;
  std::string token = "casement_file_chooser_" + std::to_string(++counter);
  // Subscribed before the call, so that no answer comes before it.
  listen_for_response(choice, request_path(choice->bus.get(), token));
  WebKitFileChooserRequest* request = choice->request.get();
  GVariantBuilder options;
  g_variant_builder_init(&options, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&options, "{sv}", "handle_token", g_variant_new_string(token.c_str()));
  g_variant_builder_add(&options, "{sv}", "modal", g_variant_new_boolean(TRUE));
  g_variant_builder_add(&options, "{sv}", "multiple",
                        g_variant_new_boolean(webkit_file_chooser_request_get_select_multiple(request)));
  add_filters(&options, request);
  std::string parent = portal_parent_handle(choice->parent.get());
  g_dbus_connection_call(choice->bus.get(), portal_name, portal_path, chooser_interface, "OpenFile",
                         g_variant_new("(ssa{sv})", parent.c_str(), choice->title.c_str(), &options),
                         G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, on_opened, hold(choice));
}

// A portal offers the file chooser when its FileChooser interface answers
// for its version.
void on_version(GObject* source, GAsyncResult* result, gpointer data) {
  ChoiceRef choice = release(data);
  glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, nullptr));
  if (!reply) {
    choice->answered = true;  // the other way answers
    std::exchange(choice->otherwise, {})();
    return;
  }
  open_file(choice);
}

}  // namespace

void choose_through_portal(WebKitFileChooserRequest* request, GtkWindow* parent, const std::string& title,
                           std::function<void()> otherwise) {
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr));
  if (!bus) {
    otherwise();
    return;
  }
  auto choice = std::make_shared<Choice>(Choice{bus, GRef<WebKitFileChooserRequest>::retain(request),
                                                GRef<GtkWindow>::retain(parent), title, std::move(otherwise), {}, 0, false});
  g_dbus_connection_call(bus.get(), portal_name, portal_path, "org.freedesktop.DBus.Properties", "Get",
                         g_variant_new("(ss)", chooser_interface, "version"), G_VARIANT_TYPE("(v)"),
                         G_DBUS_CALL_FLAGS_NO_AUTO_START, -1, nullptr, on_version, hold(choice));
}

}  // namespace casement::linux_backend
