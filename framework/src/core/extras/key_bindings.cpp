/*
 * Supplies the default keyboard shortcuts and finds the command that belongs to a pressed chord.
 */
#include <casement/window_extras.hpp>

#include <algorithm>

namespace casement {

std::vector<KeyBinding> standard_key_bindings() {
  using enum KeyCommand;
  auto ctrl = [](const char* key) { return KeyChord{key, true, false}; };
  auto alt = [](const char* key) { return KeyChord{key, false, true}; };
  // Keypad keys have key names of their own, so they are listed beside the main ones. "equal" also
  // zooms in, for layouts where plus needs Shift on that key.
  return {
      {ctrl("w"), close},        {ctrl("q"), quit},
      {KeyChord{"F5"}, reload},  {ctrl("r"), reload},
      {alt("Left"), back},       {alt("KP_Left"), back},
      {alt("Right"), forward},   {alt("KP_Right"), forward},
      {ctrl("plus"), zoom_in},   {ctrl("equal"), zoom_in},
      {ctrl("KP_Add"), zoom_in}, {ctrl("minus"), zoom_out},
      {ctrl("KP_Subtract"), zoom_out}, {ctrl("0"), zoom_reset},
      {ctrl("KP_0"), zoom_reset},    {ctrl("f"), find},
  };
}

std::optional<KeyCommand> find_key_command(std::span<const KeyBinding> bindings, const KeyChord& chord) {
  // The first match wins, so where a chord is bound twice the earlier entry decides.
  auto found = std::find_if(bindings.begin(), bindings.end(),
                            [&](const KeyBinding& binding) { return binding.chord == chord; });
  if (found == bindings.end()) return std::nullopt;
  return found->command;
}

}  // namespace casement
