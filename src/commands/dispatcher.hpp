#pragma once

#include <casement/app.hpp>
#include <casement/command.hpp>

#include <functional>

namespace velto {

// Takes the calls of the shell's own commands; reports whether it took one.
// Names are compared byte for byte with the six command names; a call with
// any other name is not taken. A taken call runs as a task on the worker
// pool, which reads its arguments, does the work and answers the call once.
bool dispatch_command(const casement::AppHandle& app, casement::CommandCall& call);

// The application's command handler, which needs the application, and the
// step that hands it over once the setup step has it. The handler owns the
// handle, so it goes when the framework drops the handler at the end of the
// run; `bind` reaches it weakly. Calls before `bind` are not taken.
struct CommandDispatcher {
  casement::CommandHandler handler;
  std::function<void(const casement::AppHandle&)> bind;
};
CommandDispatcher make_command_dispatcher();

}  // namespace velto
