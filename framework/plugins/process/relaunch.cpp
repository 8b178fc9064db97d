// Re-running the program after it ends: the same executable (even if its
// file was replaced meanwhile) with the options of this run.

#include "relaunch.hpp"

#include "restart_limit.hpp"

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

std::string& restarts_entry() {
  static std::string entry;
  return entry;
}

void relaunch() {
  auto arguments = relaunch_arguments(process_arguments());
  if (arguments.empty()) return;
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // This environment, with the restarts variable replaced.
  const std::string prefix = std::string(restarts_variable) + "=";
  std::vector<char*> envp;
  for (char** variable = environ; *variable; ++variable) {
    if (!std::string_view(*variable).starts_with(prefix)) envp.push_back(*variable);
  }
  envp.push_back(restarts_entry().data());
  envp.push_back(nullptr);
  std::fflush(nullptr);
  execve("/proc/self/exe", argv.data(), envp.data());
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

void relaunch_at_exit(std::string restarts) {
  restarts_entry() = std::string(restarts_variable) + "=" + restarts;
  static std::once_flag registered;
  std::call_once(registered, [] { std::atexit(relaunch); });
}

}  // namespace casement::process
