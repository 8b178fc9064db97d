/*
 * Names the opener's three commands; "open_path" is known but stays outside the "default" set.
 */
#include "../../src/core/permissions/bundled.hpp"

namespace casement::permissions {

PluginPermissions opener() {
  return {"opener", {"open_url", "open_path", "reveal_item_in_dir"}, {{"default", {"open_url", "reveal_item_in_dir"}}}};
}

}  // namespace casement::permissions
