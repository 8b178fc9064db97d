#pragma once

#include "setup.hpp"

#include <casement/app.hpp>
#include <casement/context.hpp>
#include <casement/result.hpp>

#include <functional>
#include <string>
#include <vector>
#include <variant>

namespace velto {

using ContextFactory = std::function<casement::Result<casement::Context>()>;

// How a run ended: the process's exit status, the message that `main`
// writes to the standard error stream first (empty for none), and whether
// `main` starts the program again (without the links of this start) instead
// of ending. Nothing in the shell's library ends the process itself.
struct RunEnd {
  int status = 0;
  std::string message;
  bool restart = false;
};

// The application with its plug-ins, command handler and setup step; test
// builds give a setup step of their own in place of the shell's.
casement::Builder assemble(ShellParts parts);
casement::Builder assemble(casement::SetupStep setup);

// Builds the context on a thread with an 8 MiB stack and waits for it. A
// constructor that fails ends the run with status 101, a thread that cannot
// be started with status 1.
std::variant<casement::Context, RunEnd> build_context(const ContextFactory& make_context);

// How a run of the application ended.
RunEnd run_end(const casement::Result<int>& result, bool restart_requested = false);

// Assembles the shell and runs it until it exits; `arguments` is the command
// line `main` was given, program name first.
RunEnd run(std::vector<std::string> arguments);

// The same with another context constructor (tests use one that fails).
RunEnd run_with(const ContextFactory& make_context, std::vector<std::string> arguments);

}  // namespace velto
