// A new run of the program in place of this process: the running
// executable itself, through /proc, so that a program file replaced by an
// update meanwhile still starts the build that was running.

#include <casement/command_line.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace casement {

Error start_again(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return Error{"cannot start again: no program name"};
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  std::fflush(nullptr);
  execv("/proc/self/exe", argv.data());
  return Error{std::string("cannot start again: ") + std::strerror(errno)};
}

}  // namespace casement
