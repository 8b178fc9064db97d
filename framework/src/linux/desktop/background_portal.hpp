#pragma once
// Start with the session through the XDG desktop portal's Background
// interface (RequestBackground with "autostart"), where a portal offers it.

#include <string>
#include <vector>

namespace casement::linux_backend {

// Asks once, without waiting; the portal asks the user and writes the
// autostart entry itself. The standard error stream says when no portal
// offers the interface or the request fails.
void request_background_autostart(const std::vector<std::string>& command_line, const std::string& reason);

}  // namespace casement::linux_backend
