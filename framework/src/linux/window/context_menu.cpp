/*
 * Edits the engine's context menu just before it is shown. on_context_menu drops the stock items
 * that the shared policy does not keep, puts the window's own entries on top when the pointer is
 * on a link, and tidies the separators last. Those entries are GActions that carry the address as
 * their parameter and hold their own share of the settings.
 */
#include "window/context_menu.hpp"

#include "core/extras/context_menu_policy.hpp"
#include "gobject.hpp"

#include <gtk/gtk.h>

#include <string>

namespace casement::linux_backend {

namespace {

using detail::MenuItemKind;

MenuItemKind kind_of(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_LINK_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_IMAGE_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_FRAME_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_VIDEO_IN_NEW_WINDOW:
    case WEBKIT_CONTEXT_MENU_ACTION_OPEN_AUDIO_IN_NEW_WINDOW:
      return MenuItemKind::open_in_new_window;
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_LINK_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_IMAGE_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_VIDEO_TO_DISK:
    case WEBKIT_CONTEXT_MENU_ACTION_DOWNLOAD_AUDIO_TO_DISK:
      return MenuItemKind::download;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY_LINK_TO_CLIPBOARD:
      return MenuItemKind::copy_link;
    case WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT:
      return MenuItemKind::inspect;
    default:
      return MenuItemKind::other;
  }
}

bool is_separator(WebKitContextMenuItem* item) { return webkit_context_menu_item_is_separator(item); }

// No separator first, last, or next to another, once items are gone.
void tidy_separators(WebKitContextMenu* menu) {
  // The index stays put after a removal because the next item moves into that place. Separator, A,
  // separator, separator, B, separator becomes A, separator, B, separator in the loop, and the
  // step after it removes the last one.
  bool previous_was_separator = true;  // as if one stood before the first item
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    auto* item = webkit_context_menu_get_item_at_position(menu, i);
    if (is_separator(item) && previous_was_separator) {
      webkit_context_menu_remove(menu, item);
      continue;
    }
    previous_was_separator = is_separator(item);
    ++i;
  }
  guint count = webkit_context_menu_get_n_items(menu);
  // The count is unsigned, so an empty menu must be skipped before 1 is taken from it.
  if (count > 0) {
    auto* last = webkit_context_menu_get_item_at_position(menu, count - 1);
    if (is_separator(last)) webkit_context_menu_remove(menu, last);
  }
}

using Settings = std::shared_ptr<const ContextMenuSettings>;

void open_outside(GSimpleAction*, GVariant* parameter, gpointer data) {
  const auto& settings = *static_cast<Settings*>(data);
  if (parameter && settings->open_outside) settings->open_outside(g_variant_get_string(parameter, nullptr));
}

void copy_address(GSimpleAction*, GVariant* parameter, gpointer) {
  if (!parameter) return;
  gtk_clipboard_set_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD), g_variant_get_string(parameter, nullptr), -1);
}

// An item that runs `activate` with the link's address.
WebKitContextMenuItem* link_item(const char* name, const std::string& label, const char* uri,
                                 void (*activate)(GSimpleAction*, GVariant*, gpointer), const Settings& settings) {
  auto action = GRef<GSimpleAction>::adopt(g_simple_action_new(name, G_VARIANT_TYPE_STRING));
  // The handler gets a heap copy of the shared pointer, freed by the closure's destroy
  // notification. The settings therefore live as long as the action can still call activate.
  g_signal_connect_data(action.get(), "activate", G_CALLBACK(activate), new Settings(settings),
                        [](gpointer data, GClosure*) { delete static_cast<Settings*>(data); }, GConnectFlags{});
  // The target must be a string, the parameter type the action was created with, or activating the
  // item would not reach the handler.
  return webkit_context_menu_item_new_from_gaction(G_ACTION(action.get()), label.c_str(), g_variant_new_string(uri));
}

}  // namespace

ContextMenu::ContextMenu(WebKitWebView* view, ContextMenuSettings settings)
    : view_(view), settings_(std::make_shared<const ContextMenuSettings>(std::move(settings))) {
  // Only ever switches the extras on; without the inspector the view's setting is left as it is.
  if (settings_->inspector) webkit_settings_set_enable_developer_extras(webkit_web_view_get_settings(view_), TRUE);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
}

ContextMenu::~ContextMenu() { g_signal_handlers_disconnect_by_data(view_, this); }

gboolean ContextMenu::on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                                      gpointer data) {
  auto* self = static_cast<ContextMenu*>(data);
  const auto& settings = *self->settings_;
  for (guint i = 0; i < webkit_context_menu_get_n_items(menu);) {
    auto* item = webkit_context_menu_get_item_at_position(menu, i);
    // Separators and custom items have no case in kind_of and come here as other, so the policy's
    // answer for that kind decides about them too.
    if (!detail::keep_menu_item(kind_of(webkit_context_menu_item_get_stock_action(item)), settings.inspector)) {
      webkit_context_menu_remove(menu, item);
    } else {
      ++i;
    }
  }
  const char* uri = webkit_hit_test_result_context_is_link(hit) ? webkit_hit_test_result_get_link_uri(hit) : nullptr;
  if (uri) {
    // Inserted in reverse: each goes to the top.
    webkit_context_menu_prepend(menu, webkit_context_menu_item_new_separator());
    // With both labels set, the menu ends up as open outside, copy address, separator, then the
    // engine's items. With neither, the separator stands first and tidy_separators removes it.
    if (!settings.copy_link_label.empty()) {
      webkit_context_menu_prepend(menu,
                                  link_item("copy-link-address", settings.copy_link_label, uri, copy_address,
                                            self->settings_));
    }
    // The outside entry uses the address that link_to_open_outside returns, while the copy entry
    // keeps the link's address as the engine reported it. No result means no outside entry.
    auto outside = detail::link_to_open_outside(uri);
    if (outside && !settings.open_link_outside_label.empty()) {
      webkit_context_menu_prepend(menu, link_item("open-link-outside", settings.open_link_outside_label,
                                                  outside->c_str(), open_outside, self->settings_));
    }
  }
  tidy_separators(menu);
  return FALSE;
}

}  // namespace casement::linux_backend
