#pragma once

namespace casement::linux_backend {

// Turns the engine's spell checking on, once a process, in the languages of
// the user's locale that the system has dictionaries for (the engine skips
// the others).
void enable_spell_checking();

}  // namespace casement::linux_backend
