#include "lib/run.hpp"

#include <casement/command_line.hpp>
#include <process/process.hpp>

#include <cstdio>
#include <string>
#include <vector>

namespace {

void say(const std::string& message) {
  if (message.empty()) return;
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  auto end = velto::run(arguments);
  say(end.message);
  // Returns only when the program cannot start again; this run ends as it would have.
  if (end.restart) say(casement::start_again(casement::relaunch_arguments(arguments), casement::process::restart_environment()).message);
  return end.status;
}
