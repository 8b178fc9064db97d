#include "shell.hpp"

#include "open_rule.hpp"
#include "shell_script.hpp"  // generated from open_links.js

#include "../named_plugin.hpp"
#include "../opener/opener.hpp"

#include "../../src/core/app_state.hpp"

namespace casement::shell {

namespace {

using nlohmann::json;

class ShellPlugin final : public plugins::NamedPlugin {
 public:
  ShellPlugin() : NamedPlugin("shell") {}

  std::string_view page_script() const override { return open_links_script; }

  void initialize(AppHandle& app) override { app_ = app.state().shared_from_this(); }

  bool handle(CommandCall& call) override {
    if (call.name == "open") {
      open(call);
      return true;
    }
    // Pages never start programs through this shell.
    if (call.name == "execute" || call.name == "spawn" || call.name == "kill" || call.name == "stdin_write") {
      call.responder.reject("shell " + call.name + " is not allowed: this application runs no programs for pages");
      return true;
    }
    return false;
  }

 private:
  void open(CommandCall& call) {
    auto& responder = call.responder;
    auto path = call.args.find("path");
    if (path == call.args.end() || !path->is_string()) return responder.reject("shell open: path must be a string");
    auto with = call.args.find("with");
    if (with != call.args.end() && !with->is_null()) {
      return responder.reject("shell open: opening with a named program is not allowed");
    }
    std::string target = path->get<std::string>();
    if (!may_open(target)) {
      return responder.reject("shell open: \"" + target +
                              "\" is not allowed; the target must match "
                              "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+");
    }
    auto state = app_.lock();
    if (!state) return responder.reject("shell open: the application has ended");
    opener::open_url(AppHandle(state), std::move(target), [responder](Result<void> opened) mutable {
      if (opened) {
        responder.resolve(nullptr);
      } else {
        responder.reject(opened.error().message);
      }
    });
  }

  std::weak_ptr<detail::AppState> app_;
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<ShellPlugin>(); }

}  // namespace casement::shell
