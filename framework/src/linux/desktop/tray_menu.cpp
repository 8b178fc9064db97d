/*
 * Turns a list of menu entries into a libdbusmenu tree and serves it for a tray host to show. The
 * constructor builds the whole tree once, with one child of the root for each entry. When the host
 * activates an item, its signal leads through a Choice record back to the menu and on to the
 * callback with the item's identifier.
 */
#include "desktop/tray_menu.hpp"

#include <libdbusmenu-glib/client.h>
#include <libdbusmenu-glib/menuitem.h>

namespace casement::linux_backend {

namespace {

// In a dbusmenu label "_" marks the mnemonic; a literal one is doubled.
std::string escape_label(const std::string& label) {
  // For example, "save_as" becomes "save__as".
  std::string out;
  for (char c : label) {
    if (c == '_') out += '_';
    out += c;
  }
  return out;
}

// The "shortcut" property: an array of key combinations, each an array of
// modifier names followed by the key.
GVariant* shortcut_variant(const Accelerator& accelerator) {
  GVariantBuilder keys;
  g_variant_builder_init(&keys, G_VARIANT_TYPE("as"));
  if (accelerator.control) g_variant_builder_add(&keys, "s", "Control");
  if (accelerator.alt) g_variant_builder_add(&keys, "s", "Alt");
  if (accelerator.shift) g_variant_builder_add(&keys, "s", "Shift");
  if (accelerator.super) g_variant_builder_add(&keys, "s", "Super");
  // The key comes after its modifiers: Control and Shift with S give [["Control", "Shift", "S"]],
  // an outer array with a single combination.
  g_variant_builder_add(&keys, "s", accelerator.key.c_str());
  GVariantBuilder combinations;
  g_variant_builder_init(&combinations, G_VARIANT_TYPE("aas"));
  g_variant_builder_add_value(&combinations, g_variant_builder_end(&keys));
  return g_variant_builder_end(&combinations);
}

GRef<DbusmenuMenuitem> separator_item() {
  auto item = GRef<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_TYPE, DBUSMENU_CLIENT_TYPES_SEPARATOR);
  return item;
}

GRef<DbusmenuMenuitem> labelled_item(const MenuItem& entry) {
  auto item = GRef<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  dbusmenu_menuitem_property_set(item.get(), DBUSMENU_MENUITEM_PROP_LABEL, escape_label(entry.label).c_str());
  dbusmenu_menuitem_property_set_bool(item.get(), DBUSMENU_MENUITEM_PROP_ENABLED, entry.enabled);
  if (!entry.accelerator.empty()) {
    // An accelerator that does not parse only costs the item its shortcut; the item itself is
    // still made.
    if (auto accelerator = parse_accelerator(entry.accelerator)) {
      dbusmenu_menuitem_property_set_variant(item.get(), DBUSMENU_MENUITEM_PROP_SHORTCUT,
                                             shortcut_variant(accelerator.value()));
    }
  }
  return item;
}

}  // namespace

DbusMenu::DbusMenu(const std::string& object_path, const std::vector<MenuEntry>& entries, Activated activated)
    : server_(GRef<DbusmenuServer>::adopt(dbusmenu_server_new(object_path.c_str()))),
      activated_(std::move(activated)) {
  auto root = GRef<DbusmenuMenuitem>::adopt(dbusmenu_menuitem_new());
  for (const auto& entry : entries) {
    // Null for an entry that is not a MenuItem; it becomes a separator and gets no handler.
    const auto* item = std::get_if<MenuItem>(&entry);
    auto child = item ? labelled_item(*item) : separator_item();
    if (item) {
      // Each Choice has its own allocation, so the pointer given to the signal stays valid when
      // the vector grows.
      choices_.push_back(std::make_unique<Choice>(Choice{this, item->id}));
      gulong handler = g_signal_connect(child.get(), DBUSMENU_MENUITEM_SIGNAL_ITEM_ACTIVATED,
                                        G_CALLBACK(on_item_activated), choices_.back().get());
      // Keeps the item alive along with its handler id, so that the destructor can disconnect it.
      connections_.emplace_back(child, handler);
    }
    dbusmenu_menuitem_child_append(root.get(), child.get());
  }
  // Set last, so that the server gets the menu complete.
  dbusmenu_server_set_root(server_.get(), root.get());
}

// Others may still hold the items after this; a handler left connected would be called with a
// Choice that is gone.
DbusMenu::~DbusMenu() {
  for (auto& [item, handler] : connections_) g_signal_handler_disconnect(item.get(), handler);
}

void DbusMenu::on_item_activated(DbusmenuMenuitem*, guint, gpointer data) {
  auto* choice = static_cast<Choice*>(data);
  // An empty callback is allowed and makes the choice do nothing; calling it would throw.
  if (choice->menu->activated_) choice->menu->activated_(choice->id);
}

}  // namespace casement::linux_backend
