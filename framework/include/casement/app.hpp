#pragma once
// The application: assembled with a Builder, run with a Context, reached
// through AppHandle copies from handlers on any thread.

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

  // Application-wide events.
  ListenerId listen(std::string event, EventHandler handler);
  void unlisten(ListenerId id);
  void emit(std::string_view event, std::string payload);

  // Ends the event loop; the process then exits with `status`.
  void exit(int status);

  // Runs `work` on the event-loop thread: at once when called there, else posted.
  void run_on_loop(std::function<void()> work);

  detail::AppState& state() const { return *state_; }

 private:
  std::shared_ptr<detail::AppState> state_;
};

using SetupStep = std::function<Result<void>(AppHandle&)>;

class Builder {
 public:
  Builder();
  ~Builder();
  Builder(Builder&&) noexcept;
  Builder& operator=(Builder&&) noexcept;

  Builder& plugin(std::unique_ptr<Plugin> plugin);
  Builder& invoke_handler(CommandHandler handler);
  Builder& setup(SetupStep step);

  // Names of the registered plug-ins, in registration order.
  std::vector<std::string_view> plugin_names() const;

  // Runs the event loop until the application exits. A failing setup step
  // is fatal: "Failed to setup app: error encountered during setup hook: ...".
  Result<void> run(Context context);

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace casement
