/*
 * Renames, links, removes and lists files through direct system calls; the flock that hold_partial
 * takes is what held later detects through a separate open.
 */
#include "downloads/system_download_files.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace casement::linux_backend {

int SystemDownloadFiles::rename_exclusive(const std::string& from, const std::string& to) {
  // Fails with EEXIST when `to` exists, so an existing file is never replaced.
  return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
}

int SystemDownloadFiles::link(const std::string& from, const std::string& to) {
  return ::link(from.c_str(), to.c_str());
}

int SystemDownloadFiles::unlink(const std::string& path) { return ::unlink(path.c_str()); }

std::vector<std::string> SystemDownloadFiles::regular_files(const std::string& folder) {
  std::vector<std::string> names;
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  while (dirent* entry = readdir(dir)) {
    struct stat info {};
    if (fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      names.emplace_back(entry->d_name);
    }
  }
  // Also closes fd, which the stream took over in fdopendir.
  closedir(dir);
  return names;
}

bool SystemDownloadFiles::held(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  // A shared request conflicts only with an exclusive lock, so two probes don't see each other as
  // busy; any other failure counts as not held.
  bool busy = flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);
  return busy;
}

detail::DownloadFiles& system_download_files() {
  static SystemDownloadFiles files;
  return files;
}

// Doesn't wait: false at once when another open of the file holds a lock.
bool hold_partial(int fd) { return flock(fd, LOCK_EX | LOCK_NB) == 0; }

}  // namespace casement::linux_backend
