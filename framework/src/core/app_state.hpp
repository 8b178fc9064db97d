#pragma once
// Shared state behind AppHandle and Window handles.

#include "gate.hpp"
#include "platform.hpp"
#include "running_calls.hpp"

#include <casement/app.hpp>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace casement::detail {

struct WindowState {
  std::string label;
  std::weak_ptr<AppState> app;
  std::unique_ptr<NativeWindow> native;  // touched on the loop thread only

  std::mutex handler_mutex;
  WindowEventHandler event_handler;
};

struct AppState : std::enable_shared_from_this<AppState> {
  Context context;
  std::unique_ptr<Platform> platform;
  EventBus events;
  CommandHandler command_handler;
  std::unique_ptr<Gate> gate;

  // Read from any thread (typed look-ups); emptied on the loop thread when
  // the run ends.
  mutable std::mutex plugins_mutex;
  std::vector<std::shared_ptr<Plugin>> plugins;

  // The page calls under way, and whether new ones are still taken.
  const std::shared_ptr<RunningCalls> calls = std::make_shared<RunningCalls>();

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;

  std::map<std::string, std::unique_ptr<NativeTray>, std::less<>> trays;  // loop thread only

  // Loop thread only: the status the run ends with, whether a new run was
  // asked for, whether the end has begun (calls refused), whether the plug-ins' exit hooks have run, and
  // the error that made the run fail.
  int exit_status = 0;
  bool restart = false;
  bool exiting = false;
  bool exited = false;
  std::optional<Error> failure;

  // Set once the event loop has ended: work posted later is dropped.
  std::atomic<bool> loop_ended = false;
};

// The core's own way into the state behind a handle.
struct AppAccess {
  static AppState& state(const AppHandle& app) { return *app.state_; }
  static const std::shared_ptr<AppState>& shared(const AppHandle& app) { return app.state_; }
};

// Runs `work` on the loop thread: at once when called there, else posted;
// dropped once the loop has ended.
void run_on_loop(AppState& app, std::function<void()> work);

// Hands `message` to the bridge of `window`'s top document, on the loop;
// dropped when the window is gone.
void deliver_to_page(AppState& app, const std::string& window, std::string message);

// The end of a run, on the loop thread: new page calls are refused, the
// ones under way get a bounded time to end, then every plug-in's exit hook
// runs once and the loop ends with `status`.
void exit_app(AppState& app, int status);

}  // namespace casement::detail
