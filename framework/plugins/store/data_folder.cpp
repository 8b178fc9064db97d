// The per-user data folder by the XDG base directory rules: $XDG_DATA_HOME
// when it is an absolute path (a relative or empty value is ignored), else
// $HOME/.local/share. Read on every call, never cached.

#include "data_folder.hpp"

#include <casement/home_folder.hpp>

#include <cstdlib>
#include <string>

namespace casement::store {

namespace {

bool absolute(const char* path) { return path && path[0] == '/'; }

}  // namespace

Result<std::string> user_data_folder() {
  if (const char* data = std::getenv("XDG_DATA_HOME"); absolute(data)) return std::string(data);
  std::string home = home_folder();
  if (home.empty()) return Error{"cannot resolve the data folder: no home folder"};
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  return home + "/.local/share";
}

}  // namespace casement::store
