#pragma once
// The shell's own desktop notifications, with actions: sent to the same
// org.freedesktop.Notifications server as the pages' notifications, but
// asynchronously on the loop thread, so that the server's ActionInvoked
// signal reaches the action handler. A server that hangs or is missing
// costs nothing but the notice.

#include <functional>
#include <string>
#include <vector>

namespace casement::linux_backend {

struct NoticeAction {
  std::string key;    // sent back by the server
  std::string label;  // shown on the button
};

struct Notice {
  std::string app_name;
  std::string summary;
  std::string body;
  std::vector<NoticeAction> actions;
  // Runs on the loop thread with the key of the action the user chose.
  std::function<void(const std::string& key)> on_action;
};

void show_notice(Notice notice);

}  // namespace casement::linux_backend
