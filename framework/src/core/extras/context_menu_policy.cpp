/*
 * Decides which context-menu items stay and whether a link's address may be handed to the system.
 */
#include "context_menu_policy.hpp"

#include <casement/url/system_handoff.hpp>

namespace casement::detail {

bool keep_menu_item(MenuItemKind kind, bool inspector) {
  switch (kind) {
    case MenuItemKind::open_in_new_window:
    case MenuItemKind::download:
    case MenuItemKind::copy_link:
      return false;
    case MenuItemKind::inspect:
      return inspector;
    case MenuItemKind::other:
      return true;
  }
  // Reached only by a value outside the enumerators: an unknown kind is dropped, while a known but
  // unlisted item arrives as other and stays.
  return false;
}

std::optional<std::string> link_to_open_outside(std::string_view uri) {
  auto handed = url::url_for_system(uri);
  if (!handed) return std::nullopt;
  return std::move(handed).value();
}

}  // namespace casement::detail
