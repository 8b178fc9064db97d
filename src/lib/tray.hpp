#pragma once

#include <casement/app.hpp>
#include <casement/image.hpp>

namespace velto {

// The tray icon "main-tray" with its menu.
casement::Result<void> create_tray(casement::AppHandle& app, casement::Image icon);

}  // namespace velto
