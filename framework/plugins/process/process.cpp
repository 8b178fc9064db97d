/*
 * Lets pages end or restart the application. A command arrives through the plug-in's handle, is
 * looked up in the command table, and answers its responder before it asks the app to exit or
 * restart. A restart must first pass the rate check; its time then joins those of earlier restarts
 * in one mutex-guarded entry, which restart_environment returns for the next run.
 */
#include "process.hpp"

#include "restart_limit.hpp"

#include <casement/app.hpp>
#include <casement/args.hpp>
#include <casement/command_table.hpp>

#include <array>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <mutex>

namespace casement::process {

namespace {

using nlohmann::json;

// "exit" {code}: a whole number that fits an int; none means 0.
Result<int> exit_code(const CommandCall& call) {
  ArgReader reader(call.name, call.args);
  // Looked up only in an object; for any other arguments end() stands for a missing code, which
  // gives 0.
  auto code = call.args.is_object() ? call.args.find("code") : call.args.end();
  if (code == call.args.end() || code->is_null()) return 0;
  if (!code->is_number_integer()) return reader.invalid("code", invalid_type(*code, "a whole number"));
  constexpr auto low = std::numeric_limits<int>::min();
  constexpr auto high = std::numeric_limits<int>::max();
  // Unsigned values are compared as unsigned: 18446744073709551615 read as int64_t would be -1 and
  // pass as in range.
  if (code->is_number_unsigned() ? code->get<std::uint64_t>() > std::uint64_t{high}
                                 : code->get<std::int64_t>() < low || code->get<std::int64_t>() > high) {
    return reader.invalid("code", "invalid value: " + describe_json_value(*code) + ", expected a whole number from " +
                                      std::to_string(low) + " to " + std::to_string(high));
  }
  auto value = code->get<std::int64_t>();
  return static_cast<int>(value);
}

// Answered first: the page may still hear it before the window goes.
void exit_command(AppHandle& app, CommandCall& call) {
  auto code = exit_code(call);
  if (!code) return call.responder.reject(code.error().message);
  call.responder.resolve(nullptr);
  app.exit(code.value());
}

// Whole milliseconds: 12 s and 345678901 ns give 12345.
std::int64_t monotonic_ms() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

// Guards restarts_entry, which stays empty until a restart is allowed in this run.
std::mutex restarts_mutex;
std::string restarts_entry;

// The new run is `main`'s to start, once this one has ended in order; it
// gets the times of this chain's recent restarts in its environment.
void restart_command(AppHandle& app, CommandCall& call) {
  // Copied into a string because getenv needs a terminated name, which a string_view does not
  // promise.
  const char* earlier = std::getenv(std::string(restarts_variable).c_str());
  auto restarts = next_restarts(earlier ? earlier : "", monotonic_ms());
  if (!restarts) {
    return call.responder.reject("process restart: refused, the application restarted " +
                                 std::to_string(max_restarts_a_minute) + " times within the last minute");
  }
  {
    // Stored before app.restart(), so the entry is in place by the time the run ends; the lock is
    // released before the app is called.
    std::lock_guard lock(restarts_mutex);
    restarts_entry = std::string(restarts_variable) + "=" + *restarts;
  }
  call.responder.resolve(nullptr);
  app.restart();
}

using Command = void (*)(AppHandle&, CommandCall&);

constexpr std::array<NamedCommand<Command>, 2> commands = {{
    {"exit", exit_command},
    {"restart", restart_command},
}};

class ProcessPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "process"; }
  // Qualified, because inside the class plain `commands` is this member function, not the table.
  std::vector<std::string_view> commands() const override { return command_names(process::commands); }
  std::vector<PermissionSet> permission_sets() const override { return {{"default", commands()}}; }

  bool handle(AppHandle& app, CommandCall& call) override { return dispatch(process::commands, app, call); }
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<ProcessPlugin>(); }

std::vector<std::string> restart_environment() {
  std::lock_guard lock(restarts_mutex);
  if (restarts_entry.empty()) return {};
  return {restarts_entry};
}

}  // namespace casement::process
