#include "process.hpp"

#include "relaunch.hpp"
#include "restart_limit.hpp"

#include <casement/app.hpp>
#include <casement/command_table.hpp>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>

namespace casement::process {

namespace {

using nlohmann::json;

// "exit" {code}: a whole number that fits an int; none means 0.
Result<int> exit_code(const json& args) {
  auto code = args.find("code");
  if (code == args.end() || code->is_null()) return 0;
  if (!code->is_number_integer()) return Error{"process exit: code must be a whole number"};
  constexpr auto low = std::numeric_limits<int>::min();
  constexpr auto high = std::numeric_limits<int>::max();
  if (code->is_number_unsigned() ? code->get<std::uint64_t>() > std::uint64_t{high}
                                 : code->get<std::int64_t>() < low || code->get<std::int64_t>() > high) {
    return Error{"process exit: code is out of range"};
  }
  auto value = code->get<std::int64_t>();
  return static_cast<int>(value);
}

// Answered first: the page may still hear it before the window goes.
void exit_command(AppHandle& app, CommandCall& call) {
  auto code = exit_code(call.args);
  if (!code) return call.responder.reject(code.error().message);
  call.responder.resolve(nullptr);
  app.exit(code.value());
}

std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

void restart_command(AppHandle& app, CommandCall& call) {
  const char* earlier = std::getenv(std::string(restarts_variable).c_str());
  auto restarts = next_restarts(earlier ? earlier : "", monotonic_ms());
  if (!restarts) {
    return call.responder.reject("process restart: refused, the application restarted " +
                                 std::to_string(max_restarts_a_minute) + " times within the last minute");
  }
  relaunch_at_exit(std::move(*restarts));
  call.responder.resolve(nullptr);
  app.exit(0);
}

using Command = void (*)(AppHandle&, CommandCall&);

constexpr std::array<NamedCommand<Command>, 2> commands = {{
    {"exit", exit_command},
    {"restart", restart_command},
}};

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  std::vector<std::string_view> commands() const override { return command_names(process::commands); }
  std::vector<PermissionSet> permission_sets() const override { return {{"default", commands()}}; }

  bool handle(AppHandle& app, CommandCall& call) override {
    auto command = find_command(process::commands, call.name);
    if (!command) return false;
    (*command)(app, call);
    return true;
  }
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<ProcessPlugin>(); }

}  // namespace casement::process
