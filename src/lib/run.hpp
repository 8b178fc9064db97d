#pragma once

#include <casement/app.hpp>
#include <casement/context.hpp>
#include <casement/result.hpp>

#include <functional>

namespace velto {

using ContextFactory = std::function<casement::Result<casement::Context>()>;

// The application with its plug-ins, command handler and setup step; test
// builds give a setup step of their own in place of the shell's.
casement::Builder assemble();
casement::Builder assemble(casement::SetupStep setup);

// Builds the context on a thread with an 8 MiB stack and waits for it. A
// constructor that fails ends the process with status 101.
casement::Context build_context(const ContextFactory& make_context);

// The process's exit status for how a run ended; a failed run's message
// goes to the standard error stream first.
int exit_status(const casement::Result<int>& result);

// Assembles the shell and runs it until it exits; gives the exit status.
int run();

// The same with another context constructor (tests use one that fails).
int run_with(const ContextFactory& make_context);

}  // namespace velto
