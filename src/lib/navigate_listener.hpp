#pragma once

#include <casement/app.hpp>

namespace velto {

// Listens, application-wide, for the event that opens a mail thread.
void register_navigate_listener(casement::AppHandle& app);

}  // namespace velto
