#pragma once
// Plug-ins extend an application with commands, a page script, permission
// sets and setup work.

#include <casement/command.hpp>

#include <string_view>
#include <vector>

namespace casement {

class AppHandle;

// A named group of a plug-in's commands that a capability can grant, as
// "<plug-in>:<identifier>" (for example "store:default").
struct PermissionSet {
  std::string_view identifier;
  std::vector<std::string_view> commands;  // bare command names
};

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The name under which pages address the plug-in ("plugin:<name>|<command>").
  virtual std::string_view name() const = 0;

  // Script added to every page when the global page API is on; empty for none.
  virtual std::string_view page_script() const { return {}; }

  // Called once with the running application, before the setup step.
  virtual void initialize(AppHandle&) {}

  // A page's call of "plugin:<name>|<command>" that the gate admitted, with
  // `call.name` holding the bare command. Returns whether the plug-in has the
  // command; a call not taken is refused with "Command <full name> not found".
  // A taken call is answered exactly once through `call.responder`, from any thread.
  virtual bool handle(CommandCall&) { return false; }

  // Called once on the event-loop thread when the application is about to
  // exit, however it exits.
  virtual void on_exit(AppHandle&) {}
};

}  // namespace casement
