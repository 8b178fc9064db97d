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

// Hands a notification to the system. Never blocks the event-loop thread;
// may block the calling worker thread while the system takes it. The error
// is the plug-in's text when the system refuses it.
Result<void> show(const AppHandle& app, const Notification& notification);

}  // namespace casement::notification
