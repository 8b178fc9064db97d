#pragma once
// The options of the shell's command line: "--hidden" starts with the page
// loaded and the window not shown; "--autostart" beside it asks the desktop
// to start the shell that way with the session. Other arguments (links) are
// the system's business.

#include <string>
#include <vector>

namespace velto {

struct StartOptions {
  bool hidden = false;
  // Only with hidden: a session start never shows a window by itself.
  bool autostart = false;
  friend bool operator==(const StartOptions&, const StartOptions&) = default;
};

// From the process's arguments, program name first.
StartOptions read_start_options(const std::vector<std::string>& arguments);

// The command line the session starts the shell with.
std::vector<std::string> autostart_command_line();

}  // namespace velto
