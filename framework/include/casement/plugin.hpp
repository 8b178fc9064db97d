#pragma once
// Plug-ins extend an application with commands, a page script and setup work.

#include <string_view>

namespace casement {

class AppHandle;

class Plugin {
 public:
  virtual ~Plugin() = default;

  // The name under which pages address the plug-in ("plugin:<name>|<command>").
  virtual std::string_view name() const = 0;

  // Script added to every page when the global page API is on; empty for none.
  virtual std::string_view page_script() const { return {}; }

  // Called once with the running application, before the setup step.
  virtual void initialize(AppHandle&) {}
};

}  // namespace casement
