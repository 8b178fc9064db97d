#pragma once
// An application for tests and benchmarks of plug-ins: a context and the
// plug-ins, with no event loop and no back end. What a plug-in gets from it
// is the handle a running application gives: its context, the other
// plug-ins, its data.

#include <casement/app.hpp>
#include <casement/context.hpp>
#include <casement/plugin.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace casement::testing {

class PluginHost {
 public:
  // Each plug-in is initialized, in order, as a run would.
  PluginHost(Context context, std::vector<std::unique_ptr<Plugin>> plugins);
  // The plug-ins are released; their exit hooks do not run.
  ~PluginHost();
  PluginHost(const PluginHost&) = delete;
  PluginHost& operator=(const PluginHost&) = delete;

  AppHandle& app() { return app_; }
  Plugin& plugin(std::size_t index = 0);
  // The application exiting: every plug-in's exit hook, in order.
  void exit();

 private:
  std::shared_ptr<detail::AppState> state_;
  AppHandle app_;
};

// A context with only the identifier set: what names the data folder.
Context context_with_identifier(std::string identifier);

}  // namespace casement::testing
