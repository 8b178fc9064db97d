#pragma once
// Shared state behind AppHandle and Window handles.

#include "gate.hpp"
#include "platform.hpp"

#include <casement/app.hpp>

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
  std::vector<std::unique_ptr<Plugin>> plugins;
  std::unique_ptr<Gate> gate;

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;

  std::map<std::string, std::unique_ptr<NativeTray>, std::less<>> trays;  // loop thread only

  // Loop thread only: the status the run ends with, whether the plug-ins'
  // exit hooks have run, and the error that made the run fail.
  int exit_status = 0;
  bool exited = false;
  std::optional<Error> failure;
};

// Hands `message` to the bridge of `window`'s top document, on the loop;
// dropped when the window is gone.
void deliver_to_page(AppState& app, const std::string& window, std::string message);

// Runs every plug-in's exit hook once, then ends the loop with `status` (loop thread).
void exit_app(AppState& app, int status);

}  // namespace casement::detail
