#pragma once

#include <casement/app.hpp>
#include <casement/context.hpp>
#include <casement/result.hpp>

#include <functional>

namespace velto {

using ContextFactory = std::function<casement::Result<casement::Context>()>;

// The application with its plug-ins, command handler and setup step.
casement::Builder assemble();

// Builds the context on a thread with an 8 MiB stack and waits for it. A
// constructor that fails ends the process with status 101.
casement::Context build_context(const ContextFactory& make_context);

// Assembles the shell and runs it until it exits.
void run();

// The same with another context constructor (tests use one that fails).
void run_with(const ContextFactory& make_context);

}  // namespace velto
