#pragma once

#include <casement/app.hpp>
#include <casement/command.hpp>


namespace velto {

// Takes the calls of the shell's own commands; reports whether it took one.
// Names are compared byte for byte with the six command names; a call with
// any other name is not taken. A taken call runs as a task on the worker
// pool, which reads its arguments, does the work and answers the call once.
bool dispatch_command(const casement::AppHandle& app, casement::CommandCall& call);

// The application's command handler: `dispatch_command` with the running
// application that the framework hands every call.
casement::CommandHandler command_handler();

}  // namespace velto
