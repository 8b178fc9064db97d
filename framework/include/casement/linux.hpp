#pragma once
// The GTK 3 + WebKitGTK back end.

#include <casement/backend.hpp>

namespace casement {

Backend linux_platform();

}  // namespace casement
