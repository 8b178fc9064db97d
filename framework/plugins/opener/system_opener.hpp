#pragma once
// The platform's default handlers (linux/system_opener.cpp on Linux).

#include <casement/result.hpp>

#include <functional>
#include <string>

namespace casement::opener {

// Hands `uri` to the system's default handler for its scheme. Called on the
// event-loop thread; returns at once, and `done` gets the outcome later on
// that thread: the system's answer, or the end of the run (end_launches)
// when that comes first.
void launch_default_handler(const std::string& uri, std::function<void(Result<void>)> done);

// Ends the launches the system has not answered yet, at the end of a run (on
// the event-loop thread): each is cancelled and its `done` told that the
// application has ended. Answers that come for them later are ignored.
void end_launches();

}  // namespace casement::opener
