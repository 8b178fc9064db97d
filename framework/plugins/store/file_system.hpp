#pragma once
// The system calls behind the store's files. The store makes every file call
// through a FileSystem, so that a test can make single calls fail the way a
// full disk, a read-only mount or a folder without rights would.

#include <sys/stat.h>
#include <sys/uio.h>

#include <cstddef>
#include <memory>

namespace casement::store {

// Each call behaves like the POSIX call of the same name: -1 with errno set
// on failure.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  virtual int open(const char* path, int flags, unsigned mode);
  virtual int fstat(int fd, struct stat* status);
  virtual long read(int fd, void* buffer, std::size_t size);
  virtual long writev(int fd, const iovec* pieces, int count);
  virtual int fsync(int fd);
  virtual int close(int fd);
  virtual int mkdir(const char* path, unsigned mode);
  virtual int rename(const char* from, const char* to);
  virtual int link(const char* from, const char* to);
  virtual int unlink(const char* path);
};

// The real system calls.
std::shared_ptr<FileSystem> system_file_system();

}  // namespace casement::store
