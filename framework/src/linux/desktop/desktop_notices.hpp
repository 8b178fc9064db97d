#pragma once
// The shell's own desktop notifications, with actions: sent to the same
// org.freedesktop.Notifications server as the pages' notifications, but
// asynchronously on the loop thread, so that the server's ActionInvoked
// signal reaches the action handler. A server that hangs or is missing
// costs nothing but the notice.

#include <cstdint>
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
  // The app's icon name and its desktop entry's id (without ".desktop"),
  // by which desktops show the notice as the app's; empty for none.
  std::string icon = {};
  std::string desktop_entry = {};
  // The notice this one takes the place of (its id from on_shown); 0: none.
  std::uint32_t replaces = 0;
  // Runs on the loop thread with the id the server gave the notice.
  std::function<void(std::uint32_t id)> on_shown = {};
  // Runs on the loop thread once the server has closed the notice (the user
  // dismissed it, it expired, or it was withdrawn); not for a replaced one.
  std::function<void()> on_closed = {};
};

void show_notice(Notice notice);

// Takes a shown notice off the desktop.
void withdraw_notice(std::uint32_t id);

}  // namespace casement::linux_backend
