#include "context_menu_policy.hpp"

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
  return false;
}

}  // namespace casement::detail
