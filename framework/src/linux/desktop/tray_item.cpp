/*
 * Puts an icon in the desktop's tray by serving a StatusNotifierItem object and its menu on the
 * session bus and telling the tray's watcher where to find them. After create() has connected and
 * exported, D-Bus callbacks drive the item, most of them through a raw `this`. Clicks go from
 * on_method_call through deliver() to the spec's handler, and hosts draw the item from what
 * on_get_property returns. The callbacks hold no reference to the item, so the destructor has to
 * undo each hook before the members go.
 */
#include "desktop/tray_item.hpp"

#include "desktop/activity.hpp"
#include "desktop/app_badge.hpp"

#include <unistd.h>

#include <atomic>
#include <cstring>

namespace casement::linux_backend {

namespace {

constexpr const char* item_interface = "org.kde.StatusNotifierItem";
constexpr const char* item_path = "/StatusNotifierItem";
constexpr const char* menu_path = "/MenuBar";
// Serves as the watcher's bus name and, in register_with_watcher, as its interface name too.
constexpr const char* watcher_name = "org.kde.StatusNotifierWatcher";
constexpr const char* watcher_path = "/StatusNotifierWatcher";

// GDBus checks incoming calls against this description before the handlers see them, so it settles
// which methods, argument types and properties can arrive. A method or property added here needs
// its own handling in on_method_call or on_get_property.
constexpr const char* item_xml = R"xml(
<node>
  <interface name="org.kde.StatusNotifierItem">
    <property name="Category" type="s" access="read"/>
    <property name="Id" type="s" access="read"/>
    <property name="Title" type="s" access="read"/>
    <property name="Status" type="s" access="read"/>
    <property name="WindowId" type="i" access="read"/>
    <property name="IconThemePath" type="s" access="read"/>
    <property name="IconName" type="s" access="read"/>
    <property name="IconPixmap" type="a(iiay)" access="read"/>
    <property name="OverlayIconName" type="s" access="read"/>
    <property name="OverlayIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionIconName" type="s" access="read"/>
    <property name="AttentionIconPixmap" type="a(iiay)" access="read"/>
    <property name="AttentionMovieName" type="s" access="read"/>
    <property name="ToolTip" type="(sa(iiay)ss)" access="read"/>
    <property name="ItemIsMenu" type="b" access="read"/>
    <property name="Menu" type="o" access="read"/>
    <method name="ContextMenu"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Activate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="SecondaryActivate"><arg name="x" type="i" direction="in"/><arg name="y" type="i" direction="in"/></method>
    <method name="Scroll"><arg name="delta" type="i" direction="in"/><arg name="orientation" type="s" direction="in"/></method>
    <signal name="NewTitle"/>
    <signal name="NewIcon"/>
    <signal name="NewAttentionIcon"/>
    <signal name="NewOverlayIcon"/>
    <signal name="NewToolTip"/>
    <signal name="NewStatus"><arg name="status" type="s"/></signal>
  </interface>
</node>)xml";

GDBusInterfaceInfo* item_interface_info() {
  static GDBusNodeInfo* node = g_dbus_node_info_new_for_xml(item_xml, nullptr);  // lives as long as the process
  return node->interfaces[0];
}

// IconPixmap: one (width, height, ARGB32 in network byte order) entry, the
// image's own pixels, unscaled.
GVariant* icon_pixmap(const Image& image) {
  GVariantBuilder pixmaps;
  g_variant_builder_init(&pixmaps, G_VARIANT_TYPE("a(iiay)"));
  // An image without pixels gives an empty array, not an entry without data.
  if (!image.rgba.empty()) {
    std::vector<std::uint8_t> argb(image.rgba.size());
    // Alpha moves from last to first: the RGBA bytes 10 20 30 255 become 255 10 20 30. The bound
    // on i + 3 keeps a trailing partial pixel from being read past the end.
    for (std::size_t i = 0; i + 3 < image.rgba.size(); i += 4) {
      argb[i] = image.rgba[i + 3];
      argb[i + 1] = image.rgba[i];
      argb[i + 2] = image.rgba[i + 1];
      argb[i + 3] = image.rgba[i + 2];
    }
    // The bytes are copied into the variant, so `argb` may go at the end of this block.
    GVariant* data = g_variant_new_fixed_array(G_VARIANT_TYPE_BYTE, argb.data(), argb.size(), 1);
    g_variant_builder_add(&pixmaps, "(ii@ay)", static_cast<gint32>(image.width), static_cast<gint32>(image.height),
                          data);
  }
  return g_variant_builder_end(&pixmaps);
}

// With the element type given, a null list of length 0 is a valid empty array.
GVariant* no_pixmaps() { return g_variant_new_array(G_VARIANT_TYPE("(iiay)"), nullptr, 0); }

// Each item owns a well-known name of its own, as hosts expect.
std::string next_bus_name() {
  // The process id keeps the names of different processes apart, the counter those within one:
  // process 4242 gets a name ending in -4242-1, then one ending in -4242-2.
  static std::atomic<int> counter{0};
  return "org.kde.StatusNotifierItem-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

}  // namespace

Result<std::unique_ptr<StatusNotifierItem>> StatusNotifierItem::create(detail::TraySpec spec) {
  GError* raw = nullptr;
  auto bus = GRef<GDBusConnection>::adopt(g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &raw));
  glib::Error error(raw);
  if (!bus) {
    return Error{std::string("no session bus for the tray icon: ") + (error ? error->message : "unknown error")};
  }
  // The constructor is private, so std::make_unique cannot reach it. If the export fails, the
  // destructor runs on the half-built item, and its checks for zero ids skip what was not set up.
  std::unique_ptr<StatusNotifierItem> item(new StatusNotifierItem(std::move(spec), std::move(bus)));
  if (auto exported = item->export_item(); !exported) return exported.error();
  return item;
}

// spec_ is declared before icon_pixmap_ and so is initialised first, which the conversion of
// spec_.icon relies on. Sinking the floating variant makes the item its owner, so one pixmap can
// serve repeated reads.
StatusNotifierItem::StatusNotifierItem(detail::TraySpec spec, GRef<GDBusConnection> bus)
    : spec_(std::move(spec)),
      bus_(std::move(bus)),
      cancellable_(GRef<GCancellable>::adopt(g_cancellable_new())),
      icon_pixmap_(g_variant_ref_sink(icon_pixmap(spec_.icon))),
      bus_name_(next_bus_name()) {
  // Served from the pixmap from now on; the decoded image is a megabyte.
  spec_.icon = {};
}

// The object and its menu are in place before the name is requested and the watcher looked for,
// because a host that learns of the name may read them at once. Only a failure to register the
// object is returned as an error; the name and the watcher are reported later through callbacks.
Result<void> StatusNotifierItem::export_item() {
  // There is no setter, as the interface declares its properties read-only.
  static const GDBusInterfaceVTable vtable = {on_method_call, on_get_property, nullptr, {}};
  GError* raw = nullptr;
  object_id_ = g_dbus_connection_register_object(bus_.get(), item_path, item_interface_info(), &vtable, this,
                                                 nullptr, &raw);
  glib::Error error(raw);
  // A successful registration gives an id above 0, so 0 means failure here and nothing to
  // unregister in the destructor.
  if (object_id_ == 0) {
    return Error{std::string("cannot export the tray icon: ") + (error ? error->message : "unknown error")};
  }
  // A chosen menu item's reply is flushed before its handler runs: the
  // handler may end the process, and the host would get no reply.
  menu_ = std::make_unique<DbusMenu>(menu_path, spec_.menu, [this](const std::string& id) {
    flush();
    if (spec_.on_menu) spec_.on_menu(id);
  });
  own_id_ = g_bus_own_name_on_connection(bus_.get(), bus_name_.c_str(), G_BUS_NAME_OWNER_FLAGS_NONE,
                                         on_name_acquired, nullptr, this, nullptr);
  watch_id_ = g_bus_watch_name_on_connection(bus_.get(), watcher_name, G_BUS_NAME_WATCHER_FLAGS_NONE,
                                             on_watcher_appeared, on_watcher_vanished, this, nullptr);
  // The tooltip says what the application is busy with (downloads).
  activity_watch_ = watch_activity([this] {
    // The signal carries no text: a host reads ToolTip again, and on_get_property composes it at
    // that moment.
    g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, item_interface, "NewToolTip", nullptr, nullptr);
  });
  // The badge's count shows in the tooltip; while it is up the item asks
  // for attention, which hosts that support it show on the icon.
  badge_watch_ = watch_app_badge([this] {
    g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, item_interface, "NewToolTip", nullptr, nullptr);
    // Unlike NewToolTip, this signal carries the new value itself.
    g_dbus_connection_emit_signal(bus_.get(), nullptr, item_path, item_interface, "NewStatus",
                                  g_variant_new("(s)", status()), nullptr);
  });
  return {};
}

// The activity and badge watches go first, since their callbacks capture `this` and emit on the
// bus. The final flush writes out what is still queued before the item drops its reference to the
// connection.
StatusNotifierItem::~StatusNotifierItem() {
  if (activity_watch_) unwatch_activity(activity_watch_);
  if (badge_watch_) unwatch_app_badge(badge_watch_);
  // A registration still under way is cancelled, but its callback may run after the item is gone;
  // on_registered therefore must not use its user data.
  g_cancellable_cancel(cancellable_.get());
  if (watch_id_) g_bus_unwatch_name(watch_id_);
  if (own_id_) g_bus_unown_name(own_id_);
  menu_.reset();
  if (object_id_) g_dbus_connection_unregister_object(bus_.get(), object_id_);
  flush();
}

// Shared by the Status property and the NewStatus signal, so that both report the same value for
// the same badge.
const char* StatusNotifierItem::status() {
  return app_badge().shown ? "NeedsAttention" : "Active";
}

// Blocks until the queued outgoing messages are written; a failure is ignored.
void StatusNotifierItem::flush() { g_dbus_connection_flush_sync(bus_.get(), nullptr, nullptr); }

// Registration needs both our name and a watcher; whichever comes second
// sends it. A watcher that restarts gets the item again.
void StatusNotifierItem::register_with_watcher() {
  if (!name_owned_ || !watcher_present_) return;
  // The watcher is told only the bus name, so the object has to sit at the conventional path in
  // item_path.
  g_dbus_connection_call(bus_.get(), watcher_name, watcher_path, watcher_name, "RegisterStatusNotifierItem",
                         g_variant_new("(s)", bus_name_.c_str()), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                         cancellable_.get(), on_registered, this);
}

void StatusNotifierItem::on_registered(GObject* bus, GAsyncResult* result, gpointer) {
  // A refusal leaves the item waiting for the next watcher; nothing else to do.
  GError* raw = nullptr;
  glib::Variant reply(g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, &raw));
  glib::Error error(raw);
}

void StatusNotifierItem::on_name_acquired(GDBusConnection*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->name_owned_ = true;
  item->register_with_watcher();
}

void StatusNotifierItem::on_watcher_appeared(GDBusConnection*, const gchar*, const gchar*, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  item->watcher_present_ = true;
  item->register_with_watcher();
}

// Clearing the flag is enough: when a watcher is back, on_watcher_appeared sets it and registers
// the item again.
void StatusNotifierItem::on_watcher_vanished(GDBusConnection*, const gchar*, gpointer self) {
  static_cast<StatusNotifierItem*>(self)->watcher_present_ = false;
}

// The host's request is answered before the event is handed on.
void StatusNotifierItem::deliver(const TrayEvent& event, GDBusMethodInvocation* invocation) {
  // A null value is the empty reply these methods declare. Returning it also uses up the
  // invocation, which must not be touched afterwards.
  g_dbus_method_invocation_return_value(invocation, nullptr);
  flush();
  if (spec_.on_event) spec_.on_event(event);
}

// Hosts send Activate for a primary (left) click, SecondaryActivate for a
// middle click and ContextMenu for a right click; none says more than that
// the button was released.
void StatusNotifierItem::on_method_call(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                        const gchar* method, GVariant* parameters, GDBusMethodInvocation* invocation,
                                        gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  // Scroll takes an integer and a string, so it has to leave before the "(ii)" below. It gets its
  // reply but raises no event.
  if (std::strcmp(method, "Scroll") == 0) {
    g_dbus_method_invocation_return_value(invocation, nullptr);
    return;
  }
  gint32 x = 0;
  gint32 y = 0;
  g_variant_get(parameters, "(ii)", &x, &y);
  // Activate keeps this default. ContextMenu with 100 and 20, for example, is delivered as the
  // right button released at x 100, y 20.
  MouseButton button = MouseButton::left;
  if (std::strcmp(method, "SecondaryActivate") == 0) button = MouseButton::middle;
  if (std::strcmp(method, "ContextMenu") == 0) button = MouseButton::right;
  item->deliver(TrayClick{button, ButtonState::up, TrayPosition{x, y}}, invocation);
}

// GDBus takes over the returned value, floating or not; a null return has to come with `error`
// set.
GVariant* StatusNotifierItem::on_get_property(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                                              const gchar* property, GError** error, gpointer self) {
  auto* item = static_cast<StatusNotifierItem*>(self);
  const std::string_view name(property);
  if (name == "Category") return g_variant_new_string("ApplicationStatus");
  if (name == "Id") return g_variant_new_string(item->spec_.id.c_str());
  if (name == "Status") return g_variant_new_string(status());
  if (name == "WindowId") return g_variant_new_int32(0);
  // GDBus drops one reference to what it is given; without this extra one the item's own pixmap
  // would be freed after a read.
  if (name == "IconPixmap") return g_variant_ref(item->icon_pixmap_.get());
  if (name == "OverlayIconPixmap" || name == "AttentionIconPixmap") return no_pixmaps();
  if (name == "ToolTip") {
    // The badge's line first, what the application is busy with below it.
    auto badge = detail::badge_line(app_badge());
    const std::string& busy = activity_text();
    // Without a badge line the activity text moves up into the title and the description stays
    // empty; with neither, both are empty.
    const std::string& title = badge.empty() ? busy : badge;
    const std::string description = badge.empty() ? "" : busy;
    return g_variant_new("(s@a(iiay)ss)", "", no_pixmaps(), title.c_str(), description.c_str());
  }
  if (name == "ItemIsMenu") return g_variant_new_boolean(item->spec_.menu_on_left_click);
  // Has to be the path that export_item gave the DbusMenu.
  if (name == "Menu") return g_variant_new_object_path(menu_path);
  // These are declared in item_xml and so need an answer; with no icon name given, a host is left
  // with the pixels of IconPixmap.
  if (name == "Title" || name == "IconThemePath" || name == "IconName" || name == "OverlayIconName" ||
      name == "AttentionIconName" || name == "AttentionMovieName") {
    return g_variant_new_string("");
  }
  // Reached when a property is declared in item_xml but has no branch above.
  g_set_error(error, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_PROPERTY, "no property %s", property);
  return nullptr;
}

}  // namespace casement::linux_backend
