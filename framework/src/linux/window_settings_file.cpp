/*
 * Builds the path of the window settings file, reads its text and replaces it, creating the folder
 * when needed. GLib's allocated strings are copied or used, then freed by hand before each
 * function returns.
 */
#include "window_settings_file.hpp"

#include "../core/extras/window_settings.hpp"

#include <glib.h>

namespace casement::linux_backend {

std::string window_settings_path(const std::string& application_id) {
  gchar* path = g_build_filename(g_get_user_config_dir(), application_id.c_str(),
                                 std::string(detail::window_settings_file).c_str(), nullptr);
  std::string result(path);
  g_free(path);
  return result;
}

std::string read_window_settings(const std::string& path) {
  gchar* contents = nullptr;
  gsize length = 0;
  // A missing file and a failed read both give empty text.
  if (!g_file_get_contents(path.c_str(), &contents, &length, nullptr)) return {};
  std::string text(contents, length);
  g_free(contents);
  return text;
}

bool write_window_settings(const std::string& path, const std::string& text) {
  gchar* folder = g_path_get_dirname(path.c_str());
  int made = g_mkdir_with_parents(folder, 0700);
  g_free(folder);
  if (made != 0) return false;
  // The consistent flag leaves either the old or the new content after a crash, never a mix.
  return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace casement::linux_backend
