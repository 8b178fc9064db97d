/*
 * Reads the shell's own switches from the command line and supplies the command for a session
 * start.
 */
#include "start_options.hpp"

namespace velto {

StartOptions read_start_options(const std::vector<std::string>& arguments) {
  StartOptions options;
  bool autostart = false;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--hidden") options.hidden = true;
    if (arguments[i] == "--autostart") autostart = true;
  }
  // Decided after the loop, so the two switches may come in either order.
  options.autostart = options.hidden && autostart;
  return options;
}

std::vector<std::string> autostart_command_line() { return {"velto-desktop", "--hidden"}; }

}  // namespace velto
