// A new run of the program in place of this process: the running
// executable itself, through /proc, so that a program file replaced by an
// update meanwhile still starts the build that was running.

#include <casement/command_line.hpp>

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace casement {

namespace {

std::string_view variable_name(std::string_view entry) { return entry.substr(0, entry.find('=')); }

bool replaced(std::string_view entry, const std::vector<std::string>& additions) {
  for (const auto& addition : additions) {
    if (variable_name(addition) == variable_name(entry)) return true;
  }
  return false;
}

}  // namespace

Error start_again(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  if (arguments.empty()) return Error{"cannot start again: no program name"};
  std::vector<std::string> copies = arguments;
  std::vector<char*> argv;
  for (auto& argument : copies) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // This process's environment, with `environment`'s entries in place of any of the same name.
  std::vector<std::string> additions = environment;
  std::vector<char*> envp;
  for (char** entry = environ; *entry; ++entry) {
    if (!replaced(*entry, additions)) envp.push_back(*entry);
  }
  for (auto& addition : additions) envp.push_back(addition.data());
  envp.push_back(nullptr);
  std::fflush(nullptr);
  execve("/proc/self/exe", argv.data(), envp.data());
  return Error{std::string("cannot start again: ") + std::strerror(errno)};
}

}  // namespace casement
