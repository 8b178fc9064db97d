/*
 * Passes each call on to the operating system and leaves errno as that call set it. The methods
 * are virtual, so a subclass can replace one and keep the real behaviour of the others.
 */
#include "file_system.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace casement::store {

int FileSystem::open(const char* path, int flags, unsigned mode) {
  // O_CLOEXEC is added to every open, so that a program started through exec does not inherit the
  // store's descriptors.
  return ::open(path, flags | O_CLOEXEC, static_cast<mode_t>(mode));
}
int FileSystem::fstat(int fd, struct stat* status) { return ::fstat(fd, status); }

long FileSystem::read(int fd, void* buffer, std::size_t size) { return ::read(fd, buffer, size); }
long FileSystem::writev(int fd, const iovec* pieces, int count) { return ::writev(fd, pieces, count); }
int FileSystem::fsync(int fd) { return ::fsync(fd); }
int FileSystem::close(int fd) { return ::close(fd); }
int FileSystem::mkdir(const char* path, unsigned mode) { return ::mkdir(path, static_cast<mode_t>(mode)); }
int FileSystem::rename(const char* from, const char* to) { return std::rename(from, to); }
int FileSystem::link(const char* from, const char* to) { return ::link(from, to); }
int FileSystem::unlink(const char* path) { return ::unlink(path); }

std::shared_ptr<FileSystem> system_file_system() {
  // Made once, on the first call, even with several threads; FileSystem has no fields, so sharing
  // it is harmless.
  static const auto shared = std::make_shared<FileSystem>();
  return shared;
}

}  // namespace casement::store
