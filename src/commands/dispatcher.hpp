#pragma once

#include <casement/command.hpp>

namespace velto {

// Takes the calls of the shell's own commands; reports whether it took one.
bool dispatch_command(casement::CommandCall& call);

}  // namespace velto
