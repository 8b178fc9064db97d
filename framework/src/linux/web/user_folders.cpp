#include "web/user_folders.hpp"

#include "gobject.hpp"

#include <glib.h>
#include <glib/gstdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace casement::linux_backend {

namespace {

struct UserFolder {
  const char* variable;
  const char* under_home;  // the default, under HOME
  const char* name;        // of the folder made for the session
  const char* kept;        // what lives there
};

constexpr UserFolder user_folders[] = {
    {"XDG_CACHE_HOME", ".cache", "cache", "caches"},
    {"XDG_CONFIG_HOME", ".config", "config", "settings (the zoom level)"},
    {"XDG_DATA_HOME", ".local/share", "data", "stored data (offline drafts, site data)"},
};

// The folder as GLib reads it: the variable when it is an absolute path,
// else the default under HOME.
std::string folder_of(const UserFolder& folder) {
  const char* value = g_getenv(folder.variable);
  if (value && g_path_is_absolute(value)) return value;
  const char* home = g_getenv("HOME");
  glib::Text path(g_build_filename(home ? home : g_get_home_dir(), folder.under_home, nullptr));
  return path.get();
}

// Why the folder cannot hold files; none when it can (made where missing).
std::optional<std::string> why_unusable(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return std::strerror(errno);
  if (!g_file_test(path.c_str(), G_FILE_TEST_IS_DIR)) return std::strerror(ENOTDIR);
  if (g_access(path.c_str(), W_OK) != 0) return std::strerror(errno);
  return std::nullopt;
}

// A private folder for this session: under XDG_RUNTIME_DIR (read here, not
// through GLib, whose fallback would read the cache folder too early), else
// a new temporary folder.
std::optional<std::string> session_folder(const std::string& application_id, const UserFolder& folder) {
  if (const char* runtime = g_getenv("XDG_RUNTIME_DIR"); runtime && g_path_is_absolute(runtime)) {
    glib::Text path(g_build_filename(runtime, application_id.c_str(), folder.name, nullptr));
    if (!why_unusable(path.get())) return std::string(path.get());
  }
  std::string pattern = application_id + "-" + folder.name + "-XXXXXX";
  if (glib::Text made{g_dir_make_tmp(pattern.c_str(), nullptr)}) return std::string(made.get());
  return std::nullopt;
}

}  // namespace

void make_user_folders_usable(const std::string& application_id) {
  for (const auto& folder : user_folders) {
    std::string path = folder_of(folder);
    auto why = why_unusable(path);
    if (!why) continue;
    auto instead = session_folder(application_id, folder);
    if (!instead) {
      std::fprintf(stderr, "%s %s cannot be used (%s), nor a folder in its place\n", folder.variable, path.c_str(),
                   why->c_str());
      continue;
    }
    g_setenv(folder.variable, instead->c_str(), TRUE);
    std::fprintf(stderr, "%s %s cannot be used (%s): %s kept only for this session, in %s\n", folder.variable,
                 path.c_str(), why->c_str(), folder.kept, instead->c_str());
  }
}

}  // namespace casement::linux_backend
