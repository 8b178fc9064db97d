#pragma once
// What a window that stays open all day adds to its web view, as a browser
// tab would: zoom, spelling, the desktop's colour scheme, keys, a context
// menu that fits a single-site window, and recovery from an ended page
// process or a server that cannot be reached. Everything is off unless set.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace casement {

enum class KeyCommand { close, quit, reload, back, forward, zoom_in, zoom_out, zoom_reset, find };

// A key with the Control and Alt keys held or not. `key` is the key's name
// as the keyboard gives it, in lower case for letters ("w", "F5", "Left",
// "plus", "KP_Add", "0"). Shift does not count: Ctrl+plus needs it on many
// layouts. A chord with any other modifier held matches no binding.
struct KeyChord {
  std::string key;
  bool ctrl = false;
  bool alt = false;
  friend bool operator==(const KeyChord&, const KeyChord&) = default;
};

struct KeyBinding {
  KeyChord chord;
  KeyCommand command;
};

// The browser's keys: Ctrl+W close, Ctrl+Q quit, F5 and Ctrl+R reload,
// Alt+Left and Alt+Right back and forward, Ctrl+plus (or =), Ctrl+minus and
// Ctrl+0 zoom, each also from the keypad; Ctrl+F finds in the page.
std::vector<KeyBinding> standard_key_bindings();

// The command bound to `chord`, if any.
std::optional<KeyCommand> find_key_command(std::span<const KeyBinding> bindings, const KeyChord& chord);

struct ContextMenuSettings {
  // Labels of the items added for links; an empty label adds no item.
  std::string open_link_outside_label;
  std::string copy_link_label;
  // Hands a link to the system (the application's own way out).
  std::function<void(const std::string& url)> open_outside;
  // Keeps the engine's "Inspect Element" (development builds).
  bool inspector = false;
};

// Local asset paths of pages shown in place of the window's page; empty for
// none. Each gets the URL of the page to go back to in its query, as "url".
struct RecoveryPages {
  // The page's process ended twice within a minute.
  std::string page_stopped;
  // The page could not be loaded: no network, or no answer from its server.
  std::string unreachable;
};

// The web's calls of an installed application, which the engine does not
// provide, kept by the window for the documents of one origin:
// navigator.registerProtocolHandler and unregisterProtocolHandler for
// `schemes` (kept in the settings file; see Window::open_with_page_handler),
// and navigator.setAppBadge and clearAppBadge in the top document, whose
// count (or a leading "(N)" in its title) shows in the window's title, on
// the launcher entry and on the tray icon until the document goes.
struct WebAppSettings {
  std::string origin;  // "https://mail.example.com"
  std::vector<std::string> schemes;
};

struct WindowExtras {
  // Ctrl+scroll and the zoom keys change the page's zoom in the browser's
  // steps; the level is kept between runs.
  bool zoom = false;
  // Spell checking in text fields, in the languages of the user's locale.
  bool spell_checking = false;
  // The page's prefers-color-scheme follows the desktop's preference.
  bool follow_color_scheme = false;
  std::vector<KeyBinding> keys;
  std::optional<ContextMenuSettings> context_menu;
  RecoveryPages recovery;
  std::optional<WebAppSettings> web_app;
  // The address of the link under the pointer shows at the bottom of the
  // window, as browsers show it.
  bool link_overlay = false;
};

}  // namespace casement
