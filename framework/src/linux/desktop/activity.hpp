#pragma once
// What the application is busy with, as one line of text (for example the
// progress of downloads), for the tray item's tooltip. Loop thread only.

#include <functional>
#include <string>

namespace casement::linux_backend {

void set_activity_text(std::string text);
const std::string& activity_text();

// `changed` runs after each change until the returned id is dropped.
unsigned watch_activity(std::function<void()> changed);
void unwatch_activity(unsigned id);

}  // namespace casement::linux_backend
