/*
 * Decides where the engine stores what sites leave behind, and prepares those places.
 * website_data_folders derives the folders from the application id; new_website_data_manager makes
 * them private before the engine gets them; keep_cookies then checks the cookie database and
 * attaches it. Empty folders mean that nothing is stored: no manager is made and keep_cookies
 * returns early. set_aside moves an unusable file out of the way, for the session cookies as well.
 */
#include "web/website_data.hpp"

#include "gobject.hpp"

#include <casement/safe_file.hpp>

#include <glib/gstdio.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>

namespace casement::linux_backend {

namespace {

constexpr const char* cookie_file = "cookies.sqlite";
constexpr char sqlite_header[] = "SQLite format 3";  // and its NUL: 16 bytes

std::string joined(const char* base, const char* id) {
  glib::Text path(g_build_filename(base, id, "web", nullptr));
  return path.get();
}

// The folder and its parents are made 0700; the folder itself is made the
// user's alone when it was there already.
bool private_folder(const std::string& path) {
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) return false;
  return g_chmod(path.c_str(), 0700) == 0;
}

// Files the engine made before (with the process's umask) become 0600;
// folders 0700. Links are not followed.
void make_private(const std::string& folder, int depth = 0) {
  // The top folder is depth 0, so entries are handled in it and in eight levels below it.
  if (depth > 8) return;
  GDir* dir = g_dir_open(folder.c_str(), 0, nullptr);
  if (!dir) return;
  while (const char* name = g_dir_read_name(dir)) {
    glib::Text child(g_build_filename(folder.c_str(), name, nullptr));
    struct stat info {};
    if (lstat(child.get(), &info) != 0) continue;
    if (S_ISDIR(info.st_mode)) {
      g_chmod(child.get(), 0700);
      make_private(child.get(), depth + 1);
    } else if (S_ISREG(info.st_mode) && (info.st_mode & 077) != 0) {
      // Keeps the owner's bits and drops the rest: 0644 becomes 0600 and 0755 becomes 0700. A link
      // is neither case, as lstat reports the link itself.
      g_chmod(child.get(), info.st_mode & 0700);
    }
  }
  g_dir_close(dir);
}

// True when `path` is missing or an SQLite database by its header.
bool usable_database(const std::string& path) {
  struct stat info {};
  // Only a missing file counts as usable here; another error, such as a parent folder that may not
  // be searched, does not.
  if (lstat(path.c_str(), &info) != 0) return errno == ENOENT;
  if (!S_ISREG(info.st_mode)) return false;
  if (info.st_size == 0) return true;  // the engine starts an empty one afresh
  int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  char header[sizeof sqlite_header] = {};
  // All 16 bytes are compared, the closing NUL included, so a file shorter than that fails.
  bool ok = read(fd, header, sizeof header) == static_cast<ssize_t>(sizeof header) &&
            std::memcmp(header, sqlite_header, sizeof header) == 0;
  close(fd);
  return ok;
}

}  // namespace

WebsiteDataFolders website_data_folders() {
  GApplication* application = g_application_get_default();
  const char* id = application ? g_application_get_application_id(application) : nullptr;
  // Without a default application that has an id, both paths stay empty.
  if (!id) return {};
  return {joined(g_get_user_data_dir(), id), joined(g_get_user_cache_dir(), id)};
}

WebKitWebsiteDataManager* new_website_data_manager(const WebsiteDataFolders& folders) {
  // On null, the caller builds its context without these folders and does not call keep_cookies.
  if (folders.data.empty() || !private_folder(folders.data) || !private_folder(folders.cache)) return nullptr;
  make_private(folders.data);
  make_private(folders.cache);
  return webkit_website_data_manager_new("base-data-directory", folders.data.c_str(), "base-cache-directory",
                                         folders.cache.c_str(), nullptr);
}

void keep_cookies(WebKitCookieManager* cookies, const WebsiteDataFolders& folders) {
  if (folders.data.empty()) return;
  glib::Text path(g_build_filename(folders.data.c_str(), cookie_file, nullptr));
  if (!usable_database(path.get())) {
    set_aside(path.get(), "not a cookie database");
    // These side files belong to the database just moved; left behind, SQLite could take them for
    // part of the new one with the same name.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) g_unlink((std::string(path.get()) + suffix).c_str());
  }
  webkit_cookie_manager_set_persistent_storage(cookies, path.get(), WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
}

void set_aside(const std::string& path, const char* reason) {
  auto aside = set_aside_file(path);
  if (!aside) {
    // When the file cannot be renamed it is deleted, so that the caller can start afresh at the
    // same path.
    g_unlink(path.c_str());
    std::fprintf(stderr, "%s: %s; removed (%s), starting without it\n", path.c_str(), reason,
                 aside.error().message.c_str());
    return;
  }
  std::fprintf(stderr, "%s: %s; set aside as %s, starting without it\n", path.c_str(), reason, aside.value().c_str());
}

}  // namespace casement::linux_backend
