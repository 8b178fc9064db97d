#pragma once
// The framework's own page commands: "plugin:event|...", "plugin:window|..."
// and "plugin:app|...". Each acts for the calling page and its window only.

#include <casement/command.hpp>
#include <casement/event_bus.hpp>

#include <cstddef>
#include <optional>
#include <string>

namespace casement::detail {

struct AppState;

// Whether `plugin` names one of the framework's own plug-ins that has the
// command `call.name`; such a call is answered.
bool handle_core_command(AppState& app, const std::string& plugin, CommandCall& call);

// The most listeners a window's document may hold at once. A web mail
// listens for a handful of events, a few times each; a page that registers
// thousands has gone wrong, and each one costs every emit a delivery.
inline constexpr std::size_t max_page_listeners = 1000;

// Page listeners: each event is delivered to the page of `window` as
// {event, id, payload}, the payload decoded. None when the document holds
// max_page_listeners already.
std::optional<ListenerId> listen_for_page(AppState& app, const std::string& window, std::string event);

}  // namespace casement::detail
