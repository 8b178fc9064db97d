/*
 * Reads, replaces and sets aside a store's file through FileSystem, turning errno into messages. A
 * replacement is written under a temporary name, flushed and renamed over the real one, and then
 * the folder is flushed, so that the path leads to the old text or the new one, not to a
 * half-written file. Content set aside goes under a stamped name that must not exist yet. errno
 * has to be taken right after the failing call, since later calls, the descriptor's own close
 * among them, may change it.
 */
#include "store_files.hpp"

#include <fcntl.h>
#include <limits.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <utility>

namespace casement::store {

namespace {

std::string system_error(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::strerror(error);
}

// Closes on scope exit; a failed close of a file being written is reported
// by close_checked instead.
class Descriptor {
 public:
  Descriptor(FileSystem& fs, int fd) : fs_(fs), fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) fs_.close(fd_);
  }
  int get() const { return fd_; }
  // fd_ becomes -1 before the close, so the destructor does not close the number again, even after
  // a failure; by then it could belong to another file.
  int close_checked() { return fs_.close(std::exchange(fd_, -1)); }

 private:
  FileSystem& fs_;
  int fd_;
};

// The pieces go to the kernel as they are, IOV_MAX at a time, without being
// gathered into one buffer first.
int write_pieces(FileSystem& fs, int fd, const std::vector<std::string_view>& pieces) {
  std::vector<iovec> left;
  left.reserve(pieces.size());
  for (auto piece : pieces) {
    // Empty pieces are dropped: one left at the end would make writev return 0, which is taken
    // below for a full disk. The const_cast is needed because iovec holds a plain void*; writev
    // only reads.
    if (!piece.empty()) left.push_back({const_cast<char*>(piece.data()), piece.size()});
  }
  std::size_t next = 0;
  while (next < left.size()) {
    long written = fs.writev(fd, &left[next], static_cast<int>(std::min<std::size_t>(IOV_MAX, left.size() - next)));
    if (written < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    // No progress on non-empty pieces is reported as an error, as trying again might loop forever.
    if (written == 0) {
      errno = ENOSPC;
      return -1;
    }
    // Past the pieces written whole, into the one written in part.
    for (auto count = static_cast<std::size_t>(written); count > 0;) {
      // With pieces of 5 and 4 bytes and 7 written, the first is used up and the second moves on
      // by 2, leaving 2 bytes for the next writev.
      std::size_t taken = std::min(count, left[next].iov_len);
      left[next].iov_base = static_cast<char*>(left[next].iov_base) + taken;
      left[next].iov_len -= taken;
      count -= taken;
      if (left[next].iov_len == 0) ++next;
    }
  }
  return 0;
}

// Flushing a file does not make its name durable; a new link or a rename needs its folder flushed
// too.
Result<void> sync_folder(FileSystem& fs, const std::string& folder) {
  Descriptor dir(fs, fs.open(folder.c_str(), O_RDONLY | O_DIRECTORY, 0));
  if (dir.get() < 0) return Error{system_error("cannot open the folder", folder, errno)};
  if (fs.fsync(dir.get()) != 0) return Error{system_error("cannot flush the folder", folder, errno)};
  return {};
}

// Creates the file (mode 0600, failing when it exists), writes and flushes
// it; removes it when a write fails. Returns 0 or the error number.
int write_new_file(FileSystem& fs, const std::string& path, const std::vector<std::string_view>& pieces) {
  Descriptor file(fs, fs.open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600));
  if (file.get() < 0) return errno;
  int error = 0;
  if (write_pieces(fs, file.get(), pieces) != 0 || fs.fsync(file.get()) != 0) error = errno;
  // close can report a write error that came late. An earlier error is kept, as it is nearer the
  // cause.
  if (file.close_checked() != 0 && error == 0) error = errno;
  // A failed open has returned already, so this removes only a file created here, not one that was
  // there before.
  if (error != 0) fs.unlink(path.c_str());
  return error;
}

// For "a.json" and stamp S, attempt 1 gives "a.json.unreadable-S" and attempt 2
// "a.json.unreadable-S-2".
std::string aside_name(const std::string& path, std::string_view stamp, int attempt) {
  std::string name = path + ".unreadable-" + std::string(stamp);
  if (attempt > 1) name += "-" + std::to_string(attempt);
  return name;
}

constexpr int aside_attempts = 100;

// link's errors for a file system (or mount) that has no hard links.
bool links_unsupported(int error) {
  return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK || error == EXDEV;
}

}  // namespace

// "/a/b.json" gives "/a", "/b" gives "/" and "b" gives ".". "/" and "." give themselves, which
// ends the climb in create_folders.
std::string folder_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

Result<std::optional<std::string>> read_file(FileSystem& fs, const std::string& path) {
  // Non-blocking: a FIFO put in the file's place would wait for a writer.
  Descriptor file(fs, fs.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY, 0));
  if (file.get() < 0) {
    int error = errno;
    // A missing file is an empty optional, not an error: callers treat it as nothing stored yet.
    if (error == ENOENT) return std::optional<std::string>();
    return Error{system_error("cannot read", path, error)};
  }
  struct stat status {};
  // Asked of the open descriptor, so the file checked is the one read, even if the path is
  // replaced meanwhile.
  if (fs.fstat(file.get(), &status) != 0) return Error{system_error("cannot read", path, errno)};
  if (!S_ISREG(status.st_mode)) return Error{"cannot read " + path + ": not a regular file"};
  const std::string too_large = "cannot read " + path + ": larger than " + std::to_string(max_file_bytes) + " bytes";
  if (static_cast<unsigned long long>(status.st_size) > max_file_bytes) return Error{too_large};
  std::string content;
  char buffer[65536];
  while (true) {
    long count = fs.read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      int error = errno;
      if (error == EINTR || error == EAGAIN) continue;
      return Error{system_error("cannot read", path, error)};
    }
    if (count == 0) break;
    // Checked again while reading, as the file may have grown since fstat.
    if (content.size() + static_cast<std::size_t>(count) > max_file_bytes) return Error{too_large};
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return std::optional<std::string>(std::move(content));
}

// Tries the deepest folder first and climbs only on ENOENT. For "/a/b/c" with only "/a" there,
// mkdir fails for c, the recursion makes b, and the second try makes c.
Result<void> create_folders(FileSystem& fs, const std::string& folder) {
  if (fs.mkdir(folder.c_str(), 0700) == 0) return {};
  int error = errno;
  if (error == EEXIST) return {};
  if (error == ENOENT && folder_of(folder) != folder) {
    if (auto parent = create_folders(fs, folder_of(folder)); !parent) return parent;
    if (fs.mkdir(folder.c_str(), 0700) == 0) return {};
    error = errno;
    // Someone else may have made the folder between the two tries, which serves as well.
    if (error == EEXIST) return {};
  }
  return Error{system_error("cannot create the folder", folder, error)};
}

Result<void> write_file_durably(FileSystem& fs, const std::string& path, const std::vector<std::string_view>& pieces) {
  const std::string folder = folder_of(path);
  // One temporary name per file: writes of one store never overlap, and a
  // name left behind by a crash is reused rather than piling up.
  const std::string temporary = path + ".tmp";
  // A leftover temporary file would make the O_EXCL open fail. The result is ignored, as usually
  // there is none.
  fs.unlink(temporary.c_str());
  int error = write_new_file(fs, temporary, pieces);
  // Folders are made only once the open has shown that one is missing, so the usual write spends
  // no calls on them.
  if (error == ENOENT) {
    if (auto created = create_folders(fs, folder); !created) return created;
    error = write_new_file(fs, temporary, pieces);
  }
  if (error != 0) return Error{system_error("cannot write", path, error)};
  if (fs.rename(temporary.c_str(), path.c_str()) != 0) {
    error = errno;
    fs.unlink(temporary.c_str());
    return Error{system_error("cannot write", path, error)};
  }
  // If only this flush fails, the call reports an error although the path already has the new
  // text.
  return sync_folder(fs, folder);
}

// Gives the old content a second name without taking away the first, so the path stays in place.
// Returns the new name, or an empty string when there is no file to keep.
Result<std::string> keep_aside(FileSystem& fs, const std::string& path, std::string_view stamp) {
  const std::string folder = folder_of(path);
  for (int attempt = 1; attempt <= aside_attempts; ++attempt) {
    std::string name = aside_name(path, stamp, attempt);
    // link fails on an existing name where rename would replace it.
    if (fs.link(path.c_str(), name.c_str()) == 0) {
      if (auto synced = sync_folder(fs, folder); !synced) return synced.error();
      return name;
    }
    int error = errno;
    if (error == EEXIST) continue;
    if (error == ENOENT) return std::string();
    if (!links_unsupported(error)) return Error{system_error("cannot set aside", path, error)};
    // No hard links here: copy the bytes instead.
    auto content = read_file(fs, path);
    if (!content) return Error{"cannot set aside " + path + ": " + content.error().message};
    if (!content.value()) return std::string();
    error = write_new_file(fs, name, {*content.value()});
    if (error == EEXIST) continue;
    if (error != 0) return Error{system_error("cannot set aside", path, error)};
    if (auto synced = sync_folder(fs, folder); !synced) return synced.error();
    return name;
  }
  return Error{"cannot set aside " + path + ": every name is taken"};
}

// The marker is searched for anywhere because a stamp, and perhaps a number, follows it. Both
// markers must stay in step with aside_name and write_file_durably.
bool is_own_file_name(std::string_view file_name) {
  constexpr std::string_view temporary = ".tmp", kept = ".unreadable-";
  return file_name.ends_with(temporary) || file_name.find(kept) != std::string_view::npos;
}

Result<std::string> write_aside(FileSystem& fs, const std::string& path, std::string_view stamp,
                                const std::vector<std::string_view>& pieces) {
  const std::string folder = folder_of(path);
  // The folder may not exist yet if the store has never been written.
  if (auto created = create_folders(fs, folder); !created) return created.error();
  for (int attempt = 1; attempt <= aside_attempts; ++attempt) {
    std::string name = aside_name(path, stamp, attempt);
    if (int error = write_new_file(fs, name, pieces); error != 0) {
      // EEXIST comes from the open, before any piece is written, so the next name starts again
      // with the full content.
      if (error == EEXIST) continue;
      return Error{system_error("cannot set aside", path, error)};
    }
    if (auto synced = sync_folder(fs, folder); !synced) return synced.error();
    return name;
  }
  return Error{"cannot set aside " + path + ": every name is taken"};
}

}  // namespace casement::store
