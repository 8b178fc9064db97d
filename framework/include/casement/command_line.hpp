#pragma once
// Starting the program again: what `main` does when a run ended with a
// restart (AppHandle::restart).

#include <casement/result.hpp>

#include <string>
#include <vector>

namespace casement {

// The arguments of the new run, from those of this one (program name
// first): the program's name and the options of this run ("-" first),
// without the links this run was started with (all other arguments), which
// were handed over once already.
std::vector<std::string> relaunch_arguments(std::vector<std::string> arguments);

// Replaces the process by a new run of the same program (even if its file
// was replaced meanwhile) with `arguments`, and this environment with
// `environment`'s "NAME=value" entries added or replacing; returns only when
// that cannot be done, with the reason.
Error start_again(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {});

}  // namespace casement
