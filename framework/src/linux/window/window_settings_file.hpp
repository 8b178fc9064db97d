#pragma once
// The application's settings file of its windows, under the user's config
// folder: $XDG_CONFIG_HOME/<application id>/window-settings.json.

#include <string>

namespace casement::linux_backend {

std::string window_settings_path(const std::string& application_id);

// The file's text; empty when it is missing or unreadable.
std::string read_window_settings(const std::string& path);

// Replaces the file atomically (a temporary file renamed over it), making
// its folder first; false when it cannot be written.
bool write_window_settings(const std::string& path, const std::string& text);

}  // namespace casement::linux_backend
