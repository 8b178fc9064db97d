// Re-running the program after it ends: the same executable (even if its
// file was replaced meanwhile) with the options of this run.

#include "relaunch.hpp"

#include <casement/command_line.hpp>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

namespace casement::process {

namespace {

void relaunch() {
  auto arguments = relaunch_arguments(process_arguments());
  if (arguments.empty()) return;
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv("/proc/self/exe", argv.data());
  // Only reached when the program cannot start again; this run ends as it would have.
}

}  // namespace

std::vector<std::string> relaunch_arguments(std::vector<std::string> arguments) {
  if (arguments.empty()) return arguments;
  arguments.erase(std::remove_if(arguments.begin() + 1, arguments.end(),
                                 [](const std::string& argument) { return !argument.starts_with("-"); }),
                  arguments.end());
  return arguments;
}

void relaunch_at_exit() {
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(relaunch); });
}

}  // namespace casement::process
