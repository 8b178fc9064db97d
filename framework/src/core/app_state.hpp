#pragma once
// Shared state behind AppHandle and Window handles.

#include "platform.hpp"

#include <casement/app.hpp>

#include <map>
#include <memory>
#include <mutex>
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

  std::mutex windows_mutex;
  std::map<std::string, std::shared_ptr<WindowState>, std::less<>> windows;

  std::map<std::string, std::unique_ptr<NativeTray>, std::less<>> trays;  // loop thread only

  int exit_status = 0;
};

}  // namespace casement::detail
