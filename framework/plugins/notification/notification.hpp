#pragma once
// Desktop notifications.

#include <casement/plugin.hpp>
#include <casement/result.hpp>

#include <memory>
#include <string>

namespace casement {
class AppHandle;
}

namespace casement::notification {

std::unique_ptr<Plugin> init();

struct Notification {
  std::string title;
  std::string body;
};

// Who sends: the application's name, and the desktop entry (its name without
// ".desktop", the application identifier here) that desktops group
// notifications by and take the application's icon and settings from.
struct Sender {
  std::string app_name;
  std::string desktop_entry;
};

// Hands a notification to the system. Never blocks the event-loop thread;
// may block the calling worker thread while the system takes it. The error
// is the plug-in's text when the system refuses it.
Result<void> show(const AppHandle& app, const Notification& notification);

}  // namespace casement::notification
