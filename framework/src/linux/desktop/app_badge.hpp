#pragma once
// The application's badge as the desktop shows it: the count on the launcher
// entry, and whatever watches it (the tray item's tooltip and attention
// state). Loop thread only.

#include "core/extras/app_badge.hpp"

#include <functional>
#include <string>

namespace casement::linux_backend {

// `desktop_id` names the application's desktop entry ("org.example.App.desktop").
void set_app_badge(const std::string& desktop_id, detail::AppBadge badge);
const detail::AppBadge& app_badge();

// `changed` runs after each change until the returned id is dropped.
unsigned watch_app_badge(std::function<void()> changed);
void unwatch_app_badge(unsigned id);

}  // namespace casement::linux_backend
