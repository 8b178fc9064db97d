#pragma once
// The application's settings file of its windows, under the user's config
// folder: $XDG_CONFIG_HOME/<application id>/window-settings.json.

#include <string>

namespace casement::linux_backend {

std::string window_settings_path(const std::string& application_id);

struct WindowSettingsText {
  std::string text;      // empty when the file is missing or damaged
  bool damaged = false;  // there, but no settings object: not a regular file,
                         // too large, unreadable, or text that is not one
  std::string problem;   // when damaged: why
};

// The file, read as every settings file is (regular files only, size and
// depth limits).
WindowSettingsText read_window_settings(const std::string& path);

// Replaces the file atomically (a temporary file renamed over it), making
// its folder first; a damaged file is set aside first, so that what could
// not be read is kept and never written back. False when it cannot be written.
bool write_window_settings(const std::string& path, const std::string& text, bool damaged);

}  // namespace casement::linux_backend
