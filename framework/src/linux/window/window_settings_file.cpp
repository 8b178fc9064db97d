#include "window/window_settings_file.hpp"

#include "core/extras/window_settings.hpp"
#include "gobject.hpp"

#include <glib.h>

namespace casement::linux_backend {

std::string window_settings_path(const std::string& application_id) {
  glib::Text path(g_build_filename(g_get_user_config_dir(), application_id.c_str(),
                                  std::string(detail::window_settings_file).c_str(), nullptr));
  return path.get();
}

std::string read_window_settings(const std::string& path) {
  gchar* raw = nullptr;
  gsize length = 0;
  bool read = g_file_get_contents(path.c_str(), &raw, &length, nullptr);
  glib::Text contents(raw);
  if (!read) return {};
  return std::string(contents.get(), length);
}

bool write_window_settings(const std::string& path, const std::string& text) {
  glib::Text folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return false;
  return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace casement::linux_backend
