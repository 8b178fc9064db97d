#pragma once
// Plug-ins extend an application with commands, the permission sets that
// grant them, a page script and setup work. A plug-in knows the framework
// only through these public headers, and the framework knows a plug-in only
// through this interface: registering one touches no file of the core.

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

  // The bare names of the commands pages may be granted, from the same table
  // that `handle` looks them up in. Each also gets the sets
  // "allow-<command>" and "deny-<command>" ("_" written as "-").
  virtual std::vector<std::string_view> commands() const { return {}; }
  // The named sets a capability may grant, such as "default".
  virtual std::vector<PermissionSet> permission_sets() const { return {}; }

  // Script added to every page when the global page API is on; empty for none.
  virtual std::string_view page_script() const { return {}; }

  // Called once with the running application, before the setup step.
  virtual void initialize(AppHandle&) {}

  // A page's call of "plugin:<name>|<command>" that the gate admitted, with
  // `call.name` holding the bare command. Returns whether the plug-in has the
  // command; a call not taken is refused with "Command <full name> not found".
  // A taken call is answered exactly once through `call.responder`, from any
  // thread; `app` may be copied for work that outlives the call.
  virtual bool handle(AppHandle& /*app*/, CommandCall&) { return false; }

  // Called once on the event-loop thread when the application is about to
  // exit, however it exits, after the commands still running have ended.
  virtual void on_exit(AppHandle&) {}
};

}  // namespace casement
