#pragma once
// Starting the program again (provided by the back end that is linked in).

namespace casement::process {

// When the process ends normally (main returns or exit is called), it is
// replaced by a new run of the same program with the same arguments.
void relaunch_at_exit();

}  // namespace casement::process
