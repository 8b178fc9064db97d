#pragma once
// The command router: every page call passes the gate, then goes to the
// framework's own commands, a plug-in, or the application's command handler.
// Every call is answered exactly once.

#include "platform.hpp"

#include <casement/command.hpp>

#include <memory>
#include <string>

namespace casement::detail {

struct AppState;

// A bridge message from the top document of window `window_label`.
void receive_page_message(const std::shared_ptr<AppState>& app, const std::string& window_label,
                          PageRequest request);

// Routes a decoded call; `call.name` holds the full command name.
void route_call(AppState& app, CommandCall& call);

}  // namespace casement::detail
