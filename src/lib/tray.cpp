#include "tray.hpp"

namespace velto {

casement::Result<void> create_tray(casement::AppHandle&) {
  // The tray icon and its menu attach here, after the main window.
  return {};
}

}  // namespace velto
