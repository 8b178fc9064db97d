#include "process.hpp"

#include "relaunch.hpp"

#include "../named_plugin.hpp"

#include "../../src/core/app_state.hpp"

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

class ProcessPlugin final : public plugins::NamedPlugin {
 public:
  ProcessPlugin() : NamedPlugin("process") {}

  void initialize(AppHandle& app) override { app_ = app.state().shared_from_this(); }

  bool handle(CommandCall& call) override {
    if (call.name != "exit" && call.name != "restart") return false;
    auto state = app_.lock();
    if (!state) {
      call.responder.reject("process " + call.name + ": the application has ended");
      return true;
    }
    int status = 0;
    if (call.name == "exit") {
      auto code = exit_code(call.args);
      if (!code) {
        call.responder.reject(code.error().message);
        return true;
      }
      status = code.value();
    } else {
      relaunch_at_exit();
    }
    // Answered first: the page may still hear it before the window goes.
    call.responder.resolve(nullptr);
    AppHandle(state).exit(status);
    return true;
  }

 private:
  std::weak_ptr<detail::AppState> app_;
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<ProcessPlugin>(); }

}  // namespace casement::process
