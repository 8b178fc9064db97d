#include "app_state.hpp"

#include <casement/app.hpp>

#include <cstdio>
#include <cstdlib>

namespace casement {

AppHandle::AppHandle(std::shared_ptr<detail::AppState> state) : state_(std::move(state)) {}

const Context& AppHandle::context() const { return state_->context; }

std::optional<Window> AppHandle::get_window(std::string_view label) const {
  std::lock_guard lock(state_->windows_mutex);
  auto found = state_->windows.find(label);
  if (found == state_->windows.end()) return std::nullopt;
  return Window(found->second);
}

ListenerId AppHandle::listen(std::string event, EventHandler handler) {
  return state_->events.listen(std::move(event), std::move(handler));
}

void AppHandle::unlisten(ListenerId id) { state_->events.unlisten(id); }

void AppHandle::emit(std::string_view event, std::string payload) {
  state_->events.emit(event, std::move(payload));
}

void AppHandle::exit(int status) {
  run_on_loop([state = state_, status] {
    state->exit_status = status;
    state->platform->quit();
  });
}

void AppHandle::run_on_loop(std::function<void()> work) {
  if (state_->platform->on_loop_thread()) {
    work();
  } else {
    state_->platform->post(std::move(work));
  }
}

struct Builder::Parts {
  std::vector<std::unique_ptr<Plugin>> plugins;
  CommandHandler command_handler;
  SetupStep setup;
};

Builder::Builder() : parts_(std::make_unique<Parts>()) {}
Builder::~Builder() = default;
Builder::Builder(Builder&&) noexcept = default;
Builder& Builder::operator=(Builder&&) noexcept = default;

Builder& Builder::plugin(std::unique_ptr<Plugin> plugin) {
  parts_->plugins.push_back(std::move(plugin));
  return *this;
}

Builder& Builder::invoke_handler(CommandHandler handler) {
  parts_->command_handler = std::move(handler);
  return *this;
}

Builder& Builder::setup(SetupStep step) {
  parts_->setup = std::move(step);
  return *this;
}

std::vector<std::string_view> Builder::plugin_names() const {
  std::vector<std::string_view> names;
  for (const auto& plugin : parts_->plugins) names.push_back(plugin->name());
  return names;
}

namespace {

[[noreturn]] void fail_setup(const Error& error) {
  std::fprintf(stderr, "Failed to setup app: error encountered during setup hook: %s\n",
               error.message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

Result<void> Builder::run(Context context) {
  auto state = std::make_shared<detail::AppState>();
  state->context = std::move(context);
  state->platform = detail::make_platform(state->context);
  state->command_handler = std::move(parts_->command_handler);
  state->plugins = std::move(parts_->plugins);

  AppHandle app(state);
  auto setup = std::move(parts_->setup);
  detail::PlatformHooks hooks;
  hooks.started = [app, setup]() mutable {
    for (auto& plugin : app.state().plugins) plugin->initialize(app);
    if (!setup) return;
    if (auto result = setup(app); !result) fail_setup(result.error());
  };

  auto result = state->platform->run(std::move(hooks));
  if (!result) return result;

  state->trays.clear();
  // Windows go before the platform that made them; their handlers may hold
  // handles of their own window.
  {
    std::lock_guard lock(state->windows_mutex);
    for (auto& [label, window] : state->windows) {
      window->native.reset();
      std::lock_guard handler_lock(window->handler_mutex);
      window->event_handler = nullptr;
    }
    state->windows.clear();
  }
  if (state->exit_status != 0) {
    std::fflush(nullptr);
    std::exit(state->exit_status);
  }
  return {};
}

}  // namespace casement
