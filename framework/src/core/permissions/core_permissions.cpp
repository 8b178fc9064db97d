// The framework's own plug-ins: their commands and default sets. The default
// sets hold the queries and the harmless operations; window operations that
// change what the user sees are granted one by one.

#include "core_permissions.hpp"

namespace casement::permissions {
namespace {

// A plug-in whose default set is a part of its commands.
PluginPermissions with_default(std::string_view name, std::vector<std::string_view> defaults,
                               std::vector<std::string_view> others = {}) {
  // The defaults are used twice: as the start of the command list and as the content of the set
  // named "default".
  PluginPermissions plugin{name, defaults, {{"default", defaults}}};
  // The others join the command list only. The registry can then resolve an allow or deny name for
  // each of them, but the default set does not grant them.
  plugin.commands.insert(plugin.commands.end(), others.begin(), others.end());
  return plugin;
}

}  // namespace

std::vector<PluginPermissions> core_plugins() {
  std::vector<PluginPermissions> plugins;
  // "core:app:default" leaves out the second list, so changing the theme needs
  // "core:app:allow-set-app-theme", which grants "plugin:app|set_app_theme".
  plugins.push_back(with_default("app",
                                 {"version", "name", "framework_version", "identifier", "bundle_type",
                                  "supports_multiple_windows", "default_window_icon", "register_listener",
                                  "remove_listener"},
                                 {"app_show", "app_hide", "set_app_theme"}));
  // With no second list, the default set covers every command of the plug-in. A command added to
  // such a list is therefore granted at once to each application that uses the default set.
  plugins.push_back(with_default("event", {"listen", "unlisten", "emit", "emit_to"}));
  plugins.push_back(with_default("path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "extname",
                                          "basename", "is_absolute", "sep", "delimiter"}));
  plugins.push_back(with_default("image", {"new", "from_bytes", "from_path", "rgba", "size"}));
  plugins.push_back(with_default(
      "menu", {"new", "append", "prepend", "insert", "remove", "remove_at", "items", "get", "popup",
               "create_default", "set_as_app_menu", "set_as_window_menu", "text", "set_text", "is_enabled",
               "set_enabled", "set_accelerator", "set_as_windows_menu_for_nsapp", "set_as_help_menu_for_nsapp",
               "is_checked", "set_checked", "set_icon"}));
  // Command names need to be unique only within a plug-in: "new" also appears under image and
  // menu, and the full names "plugin:tray|new" and "plugin:menu|new" keep them apart.
  plugins.push_back(with_default("tray", {"new", "get_by_id", "remove_by_id", "set_icon", "set_menu", "set_tooltip",
                                          "set_title", "set_visible", "set_temp_dir_path", "set_icon_as_template",
                                          "set_show_menu_on_left_click"}));
  plugins.push_back(with_default("resources", {"close"}));
  // The first list is granted by default and the second is not, so moving a name between them
  // changes what existing "core:default" grants allow.
  plugins.push_back(with_default("webview",
                                 {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"},
                                 {"create_webview", "set_webview_size", "set_webview_position", "set_webview_focus",
                                  "webview_close", "reparent", "print"}));
  // Similar names can fall on different sides: internal_toggle_maximize is in the default set,
  // while toggle_maximize has to be granted by name.
  plugins.push_back(with_default(
      "window",
      {"get_all_windows", "scale_factor", "inner_position", "outer_position", "inner_size", "outer_size",
       "is_fullscreen", "is_minimized", "is_maximized", "is_focused", "is_decorated", "is_resizable",
       "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled", "title", "current_monitor",
       "primary_monitor", "monitor_from_point", "available_monitors", "cursor_position", "theme",
       "is_always_on_top", "internal_toggle_maximize"},
      {"create", "close", "destroy", "hide", "show", "set_focus", "unminimize", "minimize", "maximize",
       "unmaximize", "toggle_maximize", "set_title", "set_size", "set_min_size", "set_max_size", "set_position",
       "set_fullscreen", "set_resizable", "set_decorations", "set_always_on_top", "center", "start_dragging",
       "request_user_attention", "set_icon"}));
  // The registry keeps this order, and "core:default" lists its commands in it.
  return plugins;
}

}  // namespace casement::permissions
