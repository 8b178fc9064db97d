/*
 * Picks the arguments to start the program with again: the first one stays, and of the rest only
 * those that begin with "-".
 */
#include <casement/command_line.hpp>

#include <algorithm>

namespace casement {

std::vector<std::string> relaunch_arguments(std::vector<std::string> arguments) {
  // Without this, begin() + 1 would point past the end of an empty vector.
  if (arguments.empty()) return arguments;
  arguments.erase(std::remove_if(arguments.begin() + 1, arguments.end(),
                                 [](const std::string& argument) { return !argument.starts_with("-"); }),
                  arguments.end());
  return arguments;
}

}  // namespace casement
