#pragma once
// What a launch hands the application: its own command line, and the links
// the system passes to the primary instance.

#include <gio/gio.h>

#include <string>
#include <vector>

namespace casement::linux_backend {

// The process's command line as it was started, program name first.
std::vector<std::string> process_arguments();

// Each file's URI, exactly as the system gave it.
std::vector<std::string> file_uris(GFile** files, gint count);

}  // namespace casement::linux_backend
