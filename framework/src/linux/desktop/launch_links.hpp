#pragma once
// The links the system passes to the primary instance of a launch.

#include <gio/gio.h>

#include <string>
#include <vector>

namespace casement::linux_backend {

// Each file's URI, exactly as the system gave it.
std::vector<std::string> file_uris(GFile** files, gint count);

}  // namespace casement::linux_backend
