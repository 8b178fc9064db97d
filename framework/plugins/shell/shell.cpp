/*
 * Serves the shell plug-in's commands for pages. Only "open" reaches the system: it checks its
 * arguments and the target rule, then passes the target to the opener, whose outcome settles the
 * page's request. The other four names share one handler that rejects the call with a message.
 */
#include "shell.hpp"

#include "open_rule.hpp"
#include "shell_script.hpp"  // generated from open_links.js

#include <casement/app.hpp>
#include <casement/args.hpp>
#include <casement/command_table.hpp>
#include <opener/opener.hpp>

#include <array>

namespace casement::shell {

namespace {

void open_command(AppHandle& app, CommandCall& call) {
  auto& responder = call.responder;
  auto path = ArgReader(call.name, call.args).required_text("path");
  if (!path) return responder.reject(path.error().message);
  auto with = call.args.find("with");
  // A null "with" counts as absent; any other value, even false, is refused.
  if (with != call.args.end() && !with->is_null()) {
    return responder.reject("shell open: opening with a named program is not allowed");
  }
  std::string target = std::move(path).value();
  // Checked here because opener::open_url applies no page scope of its own.
  if (!may_open(target)) {
    return responder.reject("shell open: \"" + target +
                            "\" is not allowed; the target must match "
                            "^((mailto:\\w+)|(tel:\\w+)|(https?://\\w+)).+");
  }
  // The responder is captured by copy, since the outcome may come after this function has returned
  // and on another thread. These opens count towards the opener's limit of 20 hand-overs a minute,
  // shared with its other callers.
  opener::open_url(app, std::move(target), [responder](Result<void> opened) mutable { responder.settle(opened); });
}

// Pages never start programs through this shell.
void refuse_programs(AppHandle&, CommandCall& call) {
  call.responder.reject("shell " + call.name + " is not allowed: this application runs no programs for pages");
}

using Command = void (*)(AppHandle&, CommandCall&);

constexpr std::array<NamedCommand<Command>, 5> commands = {{
    {"open", open_command},
    {"execute", refuse_programs},
    {"spawn", refuse_programs},
    {"kill", refuse_programs},
    {"stdin_write", refuse_programs},
}};

class ShellPlugin final : public Plugin {
 public:
  std::string_view name() const override { return "shell"; }
  std::vector<std::string_view> commands() const override { return command_names(shell::commands); }
  std::vector<PermissionSet> permission_sets() const override { return {{"default", {"open"}}}; }

  std::string_view page_script() const override { return open_links_script; }

  bool handle(AppHandle& app, CommandCall& call) override { return dispatch(shell::commands, app, call); }
};

}  // namespace

std::unique_ptr<Plugin> init() { return std::make_unique<ShellPlugin>(); }

}  // namespace casement::shell
