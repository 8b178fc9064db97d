// The home folder on POSIX systems: the environment, else the account
// database.

#include <casement/home_folder.hpp>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace casement {

namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); absolute(home)) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && absolute(found->pw_dir)) {
    return found->pw_dir;
  }
  return {};
}

}  // namespace casement
