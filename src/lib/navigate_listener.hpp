#pragma once

#include <casement/app.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// The thread URL that a navigate event's payload (JSON text) asks for:
// `origin` + "/en/account/thread/" + the encoded "threadId", when the payload
// is a JSON object whose "threadId" is a JSON text; nothing otherwise.
std::optional<std::string> navigate_target(std::string_view origin, std::string_view payload);

// Listens, application-wide, for the event that opens a mail thread: sends
// the main window to the thread and brings the window forward. Events it
// cannot use are dropped silently.
void register_navigate_listener(casement::AppHandle& app);

}  // namespace velto
