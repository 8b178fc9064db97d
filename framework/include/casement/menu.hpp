#pragma once
// Menus: items with an identifier, separators, and menus that hold them in
// order. Built once, checked when built, never changed afterwards.

#include <casement/result.hpp>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace casement {

struct MenuItem {
  std::string id;     // reported to the menu event handler when the item is chosen
  std::string label;  // shown as is; no mnemonic characters
  bool enabled = true;
  std::string accelerator;  // e.g. "Ctrl+Shift+Q"; empty for none
};

struct MenuSeparator {};

// A keyboard shortcut: modifiers and one key (a character or a key name such
// as "F4"), as written in "Ctrl+Shift+Q".
struct Accelerator {
  bool control = false;
  bool shift = false;
  bool alt = false;
  bool super = false;
  std::string key;
};

// Modifier names: Ctrl/Control, Shift, Alt/Option, Super/Meta (any case).
Result<Accelerator> parse_accelerator(std::string_view text);

using MenuEntry = std::variant<MenuItem, MenuSeparator>;

class Menu {
 public:
  const std::vector<MenuEntry>& entries() const { return entries_; }

 private:
  friend Result<Menu> make_menu(std::vector<MenuEntry> entries);
  explicit Menu(std::vector<MenuEntry> entries) : entries_(std::move(entries)) {}
  std::vector<MenuEntry> entries_;
};

// An item needs an identifier and a label; an accelerator is modifier names
// and one key joined by "+".
Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled = true,
                                std::string accelerator = {});
MenuSeparator make_separator();

// Item identifiers must be unique within the menu.
Result<Menu> make_menu(std::vector<MenuEntry> entries);

}  // namespace casement
