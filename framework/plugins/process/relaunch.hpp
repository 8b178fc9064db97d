#pragma once
// Starting the program again (provided by the back end that is linked in).

#include <string>
#include <vector>

namespace casement::process {

// The arguments of the new run: the program's name and the options of this
// run ("-" first), without the links this run was started with (all other
// arguments), which were handed over once already.
std::vector<std::string> relaunch_arguments(std::vector<std::string> arguments);

// When the process ends normally (main returns or exit is called), it is
// replaced by a new run of the same program with the same arguments, and
// `restarts` in its environment as the restarts variable (restart_limit.hpp).
void relaunch_at_exit(std::string restarts);

}  // namespace casement::process
