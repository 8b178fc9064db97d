#pragma once
// Which of the engine's context-menu items a single-site window keeps: none
// that opens a second window, none that saves a linked file to a place the
// user did not choose, and the inspector only where it is asked for. A link
// is offered to the system only where the hand-over rule lets it go.

#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

enum class MenuItemKind {
  open_in_new_window,  // a link, image, frame or media in a new window
  download,            // a linked file, image or media saved straight to disk
  copy_link,           // replaced by the window's own item
  inspect,
  other,  // editing, spelling, navigation, copying text or images, ...
};

bool keep_menu_item(MenuItemKind kind, bool inspector);

// The text "Open Link in Browser" hands to the system for the link `uri`, as
// the hand-over rule gives it; none (and no such item) for any other scheme.
std::optional<std::string> link_to_open_outside(std::string_view uri);

}  // namespace casement::detail
