#pragma once
// The application: assembled with a Builder, run with a Context, reached
// through AppHandle copies from handlers on any thread.

#include <casement/backend.hpp>
#include <casement/command.hpp>
#include <casement/context.hpp>
#include <casement/event_bus.hpp>
#include <casement/plugin.hpp>
#include <casement/result.hpp>
#include <casement/window.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace casement {

namespace detail {
struct AppState;
}

class AppHandle {
 public:
  explicit AppHandle(std::shared_ptr<detail::AppState> state);

  const Context& context() const;

  // The window with this label, if one has been built.
  std::optional<Window> get_window(std::string_view label) const;

  // Events. `listen` listens for the application as a whole; `emit` reaches
  // every listener, native (the JSON text) and in pages (decoded), and
  // `emit_to` those of the window labelled `window` only.
  ListenerId listen(std::string event, EventHandler handler);
  void unlisten(ListenerId id);
  void emit(std::string_view event, std::string payload);
  void emit_to(std::string_view window, std::string_view event, std::string payload);

  // Runs every plug-in's exit hook on the loop thread, then ends the loop:
  // Builder::run returns `status`. The framework never ends the process itself.
  void exit(int status);

  // Runs `work` on the event-loop thread: at once when called there, else posted.
  void run_on_loop(std::function<void()> work);

  detail::AppState& state() const { return *state_; }

 private:
  std::shared_ptr<detail::AppState> state_;
};

using SetupStep = std::function<Result<void>(AppHandle&)>;
// Called on the loop thread when the application is launched again, without
// links, while it runs (from a launcher, a dock or the command line).
using ReopenHandler = std::function<void(AppHandle&)>;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupStep step);
  Builder& on_reopen(ReopenHandler handler);
  // The platform back end that carries the application (required).
  Builder& backend(Backend backend);

  // Names of the registered plug-ins, in registration order.
  std::vector<std::string_view> plugin_names() const;

  // Runs the event loop until the application exits, and gives back the exit
  // status. The error, for the application to print before it ends, reads
  // "Failed to setup app: error encountered during setup hook: ..." for a
  // failing setup step, "error while running the application: ..." when the
  // loop cannot run.
  Result<int> run(Context context);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace casement
