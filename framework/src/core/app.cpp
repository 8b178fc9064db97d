#include "app_state.hpp"

#include "context/resolve_access.hpp"

#include <casement/app.hpp>
#include <casement/permissions.hpp>

#include <thread>

namespace casement {

namespace {

// How long the end of a run waits for page calls under way. A draft save or
// a store write takes milliseconds on a working disk; what can take longer is
// a desktop service that hangs (the bus gives up on a call after 25 s), and a
// quit must not wait for that. Three seconds lets every local write finish
// and keeps a quit prompt; a call still running then is left to end on its
// own thread, and its answer is dropped.
constexpr std::chrono::milliseconds running_calls_bound{3000};

// How long the loop thread waits, after the run, for worker threads to let go
// of their handles, so that the application state is freed there.
constexpr std::chrono::milliseconds handles_bound{1000};

}  // namespace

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

bool AppHandle::has_listeners(std::string_view event) const { return state_->events.has_listeners(event); }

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

void AppHandle::restart() {
  run_on_loop([weak = std::weak_ptr<detail::AppState>(state_)] {
    auto state = weak.lock();
    if (!state || state->exiting) return;
    state->restart = true;
    detail::exit_app(*state, 0);
  });
}

void AppHandle::run_on_loop(std::function<void()> work) { detail::run_on_loop(*state_, std::move(work)); }

WeakAppHandle AppHandle::downgrade() const { return WeakAppHandle(state_); }

std::vector<std::shared_ptr<Plugin>> AppHandle::plugins() const {
  std::lock_guard lock(state_->plugins_mutex);
  return state_->plugins;
}

std::vector<std::string> AppHandle::startup_links() const {
  return state_->platform ? state_->platform->startup_links() : std::vector<std::string>{};
}

void AppHandle::request_autostart(std::vector<std::string> command_line, std::string reason) const {
  if (state_->platform) state_->platform->request_autostart(std::move(command_line), std::move(reason));
}

void AppHandle::on_links(std::function<void(std::vector<std::string>)> handler) const {
  if (state_->platform) state_->platform->on_links(std::move(handler));
}

std::optional<AppHandle> WeakAppHandle::lock() const {
  if (auto state = state_.lock()) return AppHandle(std::move(state));
  return std::nullopt;
}

struct Builder::Parts {
  std::vector<std::shared_ptr<Plugin>> plugins;
  CommandHandler command_handler;
  SetupStep setup;
  ReopenHandler reopen;
  Backend backend;
  std::vector<std::string> arguments;
  bool restart = false;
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

Builder& Builder::arguments(std::vector<std::string> arguments) {
  parts_->arguments = std::move(arguments);
  return *this;
}

std::vector<std::string_view> Builder::plugin_names() const {
  std::vector<std::string_view> names;
  for (const auto& plugin : parts_->plugins) names.push_back(plugin->name());
  return names;
}

namespace {

void run_exit_hooks(detail::AppState& state) {
  if (state.exited) return;
  state.exited = true;
  AppHandle app(state.shared_from_this());
  for (auto& plugin : app.plugins()) plugin->on_exit(app);
}

// Lets go of everything that may hold a handle of the application, on the
// loop thread: trays, windows, listeners, the command handler, the plug-ins.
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
  std::vector<std::shared_ptr<Plugin>> plugins;
  {
    std::lock_guard lock(state.plugins_mutex);
    plugins.swap(state.plugins);
  }
  plugins.clear();  // outside the lock: a plug-in's destructor may look others up
}

// The gate's tables: the context's core permissions and those of the
// registered plug-ins.
Result<AccessTables> resolve_access(const Context& context, const std::vector<std::shared_ptr<Plugin>>& plugins) {
  PermissionRegistry registry = core_permissions();
  for (const auto& plugin : plugins) registry.add_plugin(*plugin);
  return context_reading::resolve_access(context.capabilities, registry);
}

// Waits, bounded, for the handles that worker threads still hold.
void wait_for_last_handle(const std::shared_ptr<detail::AppState>& state) {
  auto deadline = std::chrono::steady_clock::now() + handles_bound;
  while (state.use_count() > 1 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

}  // namespace

namespace detail {

void run_on_loop(AppState& app, std::function<void()> work) {
  if (app.loop_ended) return;
  if (app.platform->on_loop_thread()) {
    work();
  } else {
    app.platform->post(std::move(work));
  }
}

namespace {

void finish_exit(AppState& app) {
  if (app.exited) return;
  run_exit_hooks(app);
  app.platform->quit();
}

}  // namespace

void exit_app(AppState& app, int status) {
  if (app.exiting) return;
  app.exiting = true;
  app.exit_status = status;
  std::weak_ptr<AppState> weak = app.shared_from_this();
  auto finish = [weak] {
    if (auto alive = weak.lock()) finish_exit(*alive);
  };
  // Whichever comes first: the last call under way ends, or the bound passes.
  app.calls->close([weak, finish] {
    if (auto alive = weak.lock()) run_on_loop(*alive, finish);
  });
  if (!app.exited) app.platform->post_after(running_calls_bound, finish);
}

}  // namespace detail

Result<int> Builder::run(Context context) {
  if (!parts_->backend) return Error{"error while running the application: no platform back end was chosen"};
  auto access = resolve_access(context, parts_->plugins);
  if (!access) return Error{"error while running the application: " + access.error().message};
  context.access = std::move(access).value();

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
  hooks.arguments = parts_->arguments;
  hooks.started = [weak, setup = std::move(parts_->setup)]() mutable {
    auto alive = weak.lock();
    if (!alive) return;
    AppHandle app(alive);
    for (auto& plugin : app.plugins()) plugin->initialize(app);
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
  state->loop_ended = true;
  // A loop that ended without an exit still ends in order.
  if (!state->exited) {
    state->exiting = true;
    state->calls->close(nullptr);
    (void)state->calls->wait_drained(running_calls_bound);
    run_exit_hooks(*state);
  }
  tear_down(*state);
  wait_for_last_handle(state);
  int status = state->exit_status;
  parts_->restart = state->restart;
  std::optional<Error> failure = state->failure;
  state.reset();
  if (!result) return Error{"error while running the application: " + result.error().message};
  if (failure) return *failure;
  return status;
}

bool Builder::restart_requested() const { return parts_->restart; }

}  // namespace casement
