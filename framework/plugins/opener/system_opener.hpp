#pragma once
// The platform's default handlers (provided by the back end that is linked in).

#include <casement/result.hpp>

#include <functional>
#include <string>

namespace casement::opener {

// Hands `uri` to the system's default handler for its scheme. Called on the
// event-loop thread; returns at once, and `done` gets the outcome later on
// that thread.
void launch_default_handler(const std::string& uri, std::function<void(Result<void>)> done);

}  // namespace casement::opener
