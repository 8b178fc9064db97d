#pragma once

#include <casement/app.hpp>

namespace velto {

// Attaches the shell's pieces to the running application, once, on the
// event-loop thread.
casement::Result<void> setup_app(casement::AppHandle& app);

}  // namespace velto
