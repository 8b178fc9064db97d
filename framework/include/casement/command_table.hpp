#pragma once
// A table of named commands: the one list from which a plug-in both finds
// the command a call names and declares the commands it may be granted.

#include <casement/command.hpp>

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace casement {

// A command whose handler is null is named (a capability may grant it) but not
// provided: a call of it is not taken.
template <class Handler>
struct NamedCommand {
  std::string_view name;
  Handler run;
};

// The handler of `name`, or null. Names are compared byte for byte.
template <class Handler, std::size_t N>
const Handler* find_command(const std::array<NamedCommand<Handler>, N>& table, std::string_view name) {
  for (const auto& command : table) {
    if (command.name == name) return &command.run;
  }
  return nullptr;
}

// Runs the command `call` names as `handler(target, call)`. False, with the
// call not taken, when the table does not name it or names it without a
// handler.
template <class Handler, std::size_t N, class Target>
bool dispatch(const std::array<NamedCommand<Handler>, N>& table, Target& target, CommandCall& call) {
  const Handler* command = find_command(table, call.name);
  if (!command || !*command) return false;
  (*command)(target, call);
  return true;
}

template <class Handler, std::size_t N>
std::vector<std::string_view> command_names(const std::array<NamedCommand<Handler>, N>& table) {
  std::vector<std::string_view> names;
  names.reserve(N);
  for (const auto& command : table) names.push_back(command.name);
  return names;
}

}  // namespace casement
