/*
 * Builds application state from a context and plug-ins and drives the plug-ins' hooks directly,
 * without an event loop.
 */
#include <casement/testing/plugin_host.hpp>

#include "core/app_state.hpp"

namespace casement::testing {

namespace {

std::shared_ptr<detail::AppState> make_state(Context context, std::vector<std::unique_ptr<Plugin>> plugins) {
  auto state = std::make_shared<detail::AppState>();
  state->context = std::move(context);
  for (auto& plugin : plugins) state->plugins.push_back(std::move(plugin));
  return state;
}

}  // namespace

PluginHost::PluginHost(Context context, std::vector<std::unique_ptr<Plugin>> plugins)
    : state_(make_state(std::move(context), std::move(plugins))), app_(state_) {
  // All plug-ins are already in the state when the first is initialized, so the list is complete
  // though later ones are not yet initialized.
  for (auto& plugin : state_->plugins) plugin->initialize(app_);
}

PluginHost::~PluginHost() { state_->plugins.clear(); }

// An index past the end throws std::out_of_range.
Plugin& PluginHost::plugin(std::size_t index) { return *state_->plugins.at(index); }

void PluginHost::exit() {
  for (auto& plugin : state_->plugins) plugin->on_exit(app_);
}

Context context_with_identifier(std::string identifier) {
  Context context;
  context.config.identifier = std::move(identifier);
  return context;
}

}  // namespace casement::testing
