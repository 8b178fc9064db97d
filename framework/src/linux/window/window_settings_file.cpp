/*
 * Locates, reads and replaces the window settings file. A read tells a missing file from a damaged
 * one, and the caller hands that damaged flag on to the write, which uses it to decide whether the
 * old file must be set aside first.
 */
#include "window/window_settings_file.hpp"

#include "core/extras/window_settings.hpp"
#include "gobject.hpp"

#include <casement/safe_file.hpp>

#include <glib.h>

#include <cstdio>

namespace casement::linux_backend {

std::string window_settings_path(const std::string& application_id) {
  glib::Text path(g_build_filename(g_get_user_config_dir(), application_id.c_str(),
                                  std::string(detail::window_settings_file).c_str(), nullptr));
  return path.get();
}

WindowSettingsText read_window_settings(const std::string& path) {
  auto content = read_regular_file(path, detail::window_settings_max_bytes);
  if (!content) return {{}, true, content.error().message};
  // No file yet is not damage: the text is empty and the next write has nothing to set aside.
  if (!content.value()) return {};
  if (detail::settings_damaged(*content.value())) return {{}, true, path + ": not a settings object"};
  return {std::move(*content.value()), false, {}};
}

bool write_window_settings(const std::string& path, const std::string& text, bool damaged) {
  glib::Text folder(g_path_get_dirname(path.c_str()));
  if (g_mkdir_with_parents(folder.get(), 0700) != 0) return false;
  // This comes before the replacement: when the old file cannot be set aside, nothing is written
  // and it stays in place.
  if (damaged) {
    auto kept = set_aside_file(path);
    if (!kept) return false;
    if (!kept.value().empty()) std::fprintf(stderr, "window settings unreadable, kept as %s\n", kept.value().c_str());
  }
  return g_file_set_contents_full(path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                  G_FILE_SET_CONTENTS_CONSISTENT, 0600, nullptr);
}

}  // namespace casement::linux_backend
