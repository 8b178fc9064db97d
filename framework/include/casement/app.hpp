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
#include <string>
#include <string_view>
#include <vector>

namespace casement {

namespace detail {
struct AppState;
struct AppAccess;
}  // namespace detail

class WeakAppHandle;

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
  bool has_listeners(std::string_view event) const;
  void emit(std::string_view event, std::string payload);
  void emit_to(std::string_view window, std::string_view event, std::string payload);

  // Runs every plug-in's exit hook on the loop thread, then ends the loop:
  // Builder::run returns `status`. The framework never ends the process itself.
  void exit(int status);
  // Ends the run as exit(0) does, asking for a new run of the program:
  // Builder::restart_requested() then says so, for `main` to carry it out
  // (casement::start_again). Nothing when the run is ending already.
  void restart();

  // Runs `work` on the event-loop thread: at once when called there, else
  // posted. Dropped once the run has ended.
  void run_on_loop(std::function<void()> work);

  // A handle that does not keep the application alive: what a plug-in or a
  // long-lived handler that the application owns keeps.
  WeakAppHandle downgrade() const;

  // The registered plug-in of type T; null when none is registered or the
  // run has released its plug-ins. The plug-in stays alive while the
  // pointer is held, so release it soon.
  template <class T>
  std::shared_ptr<T> plugin() const {
    for (auto& registered : plugins()) {
      if (auto typed = std::dynamic_pointer_cast<T>(registered)) return typed;
    }
    return nullptr;
  }
  // Every registered plug-in, in registration order (none once released).
  std::vector<std::shared_ptr<Plugin>> plugins() const;

  // The links the application was started with (a launch through the
  // system); none when it was not.
  std::vector<std::string> startup_links() const;
  // Links handed to the running application go to `handler`, on the loop
  // thread; an empty handler stops them. Called on the loop thread.
  void on_links(std::function<void(std::vector<std::string>)> handler) const;

  // Asks the desktop to start the application with the session, with
  // `command_line`, where it offers that (the XDG desktop portal's
  // Background interface); `reason` is shown to the user. Nothing happens
  // elsewhere. Called on the loop thread.
  void request_autostart(std::vector<std::string> command_line, std::string reason) const;

 private:
  friend struct detail::AppAccess;
  friend class WeakAppHandle;
  std::shared_ptr<detail::AppState> state_;
};

class WeakAppHandle {
 public:
  WeakAppHandle() = default;
  // The application while it is alive.
  std::optional<AppHandle> lock() const;

 private:
  friend class AppHandle;
  explicit WeakAppHandle(std::weak_ptr<detail::AppState> state) : state_(std::move(state)) {}
  std::weak_ptr<detail::AppState> state_;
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
  // The command line `main` was given, program name first: the back end
  // reads the links of a launch from it (arguments starting with "-" are the
  // program's own options and are left out).
  Builder& arguments(std::vector<std::string> arguments);

  // Names of the registered plug-ins, in registration order.
  std::vector<std::string_view> plugin_names() const;

  // Runs the event loop until the application exits, and gives back the exit
  // status. The error, for the application to print before it ends, reads
  // "Failed to setup app: error encountered during setup hook: ..." for a
  // failing setup step, "error while running the application: ..." when the
  // loop cannot run.
  Result<int> run(Context context);
  // After run: whether the application asked to be started again.
  bool restart_requested() const;

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace casement
