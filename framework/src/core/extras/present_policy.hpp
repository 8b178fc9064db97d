#pragma once
// Whether bringing a window forward may take the focus. The user's own input
// (a tray click, a launch, a notification click) may; a page or an event may
// only where no other program has the focus, so that a page never takes the
// keys the user is typing into another program: there the window asks for
// the user's attention instead.

#include <casement/window.hpp>

namespace casement::detail {

enum class PresentStep { bring_forward, ask_for_attention };

// `window_active`: the window has the focus already. `another_program_active`:
// a window of another program has it (true where that cannot be known).
PresentStep decide_present(PresentReason reason, bool window_active, bool another_program_active);

}  // namespace casement::detail
