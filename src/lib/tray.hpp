#pragma once

#include <casement/app.hpp>

namespace velto {

// The tray icon "main-tray" with its menu.
casement::Result<void> create_tray(casement::AppHandle& app);

}  // namespace velto
