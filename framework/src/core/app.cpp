#include "app_state.hpp"

#include <casement/app.hpp>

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

void AppHandle::emit_to(std::string_view window, std::string_view event, std::string payload) {
  state_->events.emit_to(window, event, std::move(payload));
}

void AppHandle::exit(int status) {
  run_on_loop([weak = std::weak_ptr<detail::AppState>(state_), status] {
    if (auto state = weak.lock()) detail::exit_app(*state, status);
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
  ReopenHandler reopen;
  Backend backend;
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

Builder& Builder::on_reopen(ReopenHandler handler) {
  parts_->reopen = std::move(handler);
  return *this;
}

Builder& Builder::backend(Backend backend) {
  parts_->backend = std::move(backend);
  return *this;
}

std::vector<std::string_view> Builder::plugin_names() const {
  std::vector<std::string_view> names;
  for (const auto& plugin : parts_->plugins) names.push_back(plugin->name());
  return names;
}

namespace {

void run_exit_hooks(detail::AppState& state) {
  state.exited = true;
  AppHandle app(state.shared_from_this());
  for (auto& plugin : state.plugins) plugin->on_exit(app);
}

// Lets go of everything that may hold a handle of the application, so that
// its state is freed once the last handle elsewhere is gone.
void tear_down(detail::AppState& state) {
  state.trays.clear();
  // Windows go before the platform that made them; their handlers may hold
  // handles of their own window.
  {
    std::lock_guard lock(state.windows_mutex);
    for (auto& [label, window] : state.windows) {
      window->native.reset();
      std::lock_guard handler_lock(window->handler_mutex);
      window->event_handler = nullptr;
    }
    state.windows.clear();
  }
  state.events.clear();
  state.command_handler = nullptr;
  state.plugins.clear();
}

}  // namespace

namespace detail {

void exit_app(AppState& app, int status) {
  if (app.exited) return;
  app.exit_status = status;
  run_exit_hooks(app);
  app.platform->quit();
}

}  // namespace detail

Result<int> Builder::run(Context context) {
  if (!parts_->backend) return Error{"error while running the application: no platform back end was chosen"};
  auto state = std::make_shared<detail::AppState>();
  state->context = std::move(context);
  state->gate = std::make_unique<detail::Gate>(state->context.access);
  state->platform = parts_->backend(state->context);
  state->command_handler = std::move(parts_->command_handler);
  state->plugins = std::move(parts_->plugins);

  // The back end keeps the hooks as long as it lives, and the application
  // state owns the back end: the hooks hold the state weakly.
  std::weak_ptr<detail::AppState> weak = state;
  detail::PlatformHooks hooks;
  hooks.started = [weak, setup = std::move(parts_->setup)]() mutable {
    auto alive = weak.lock();
    if (!alive) return;
    AppHandle app(alive);
    for (auto& plugin : alive->plugins) plugin->initialize(app);
    if (!setup) return;
    if (auto result = setup(app); !result) {
      alive->failure = Error{"Failed to setup app: error encountered during setup hook: " + result.error().message};
      detail::exit_app(*alive, 1);
    }
  };
  hooks.exit_requested = [weak](int status) {
    if (auto alive = weak.lock()) detail::exit_app(*alive, status);
  };
  hooks.reopened = [weak, reopen = std::move(parts_->reopen)] {
    auto alive = weak.lock();
    if (!alive || !reopen || alive->exited) return;
    AppHandle app(alive);
    reopen(app);
  };

  auto result = state->platform->run(std::move(hooks));
  if (!state->exited) run_exit_hooks(*state);
  tear_down(*state);
  if (!result) return Error{"error while running the application: " + result.error().message};
  if (state->failure) return *state->failure;
  return state->exit_status;
}

}  // namespace casement
