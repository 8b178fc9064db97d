#pragma once
// The process's own command line.

#include <string>
#include <vector>

namespace casement {

// The command line as the process was started, program name first; empty
// when it cannot be read.
std::vector<std::string> process_arguments();

}  // namespace casement
