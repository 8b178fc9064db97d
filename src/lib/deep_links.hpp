#pragma once

#include <casement/app.hpp>

namespace velto {

// Registers the listener for sign-in links that arrive while the shell runs,
// then handles the links that started it.
void connect_deep_links(casement::AppHandle& app);

}  // namespace velto
