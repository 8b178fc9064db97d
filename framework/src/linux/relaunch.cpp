// Re-running the program after it ends: the same executable (even if its
// file was replaced meanwhile) with the options of this run.

#include "../../plugins/process/relaunch.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <vector>

namespace casement::process {

namespace {

std::vector<std::string> own_arguments() {
  std::ifstream file("/proc/self/cmdline", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> arguments;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    arguments.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

void relaunch() {
  auto arguments = relaunch_arguments(own_arguments());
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
