#include <casement/downloads.hpp>
#include <casement/home_folder.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace casement::downloads {

namespace {

// A user-dirs file is a few hundred bytes; more is not one.
constexpr std::size_t most_user_dirs_bytes = 64 * 1024;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// The value between the quotes that open `line`, backslash escapes undone.
std::optional<std::string> quoted_value(std::string_view line) {
  if (line.size() < 2 || line.front() != '"') return std::nullopt;
  std::string value;
  for (std::size_t i = 1; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"') return value;
    if (c == '\\' && i + 1 < line.size()) c = line[++i];
    value += c;
  }
  return std::nullopt;
}

// The text of a regular file, empty for anything else: a FIFO or a device in
// its place never blocks or floods the caller.
std::string read_small_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return {};
  std::string text;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= most_user_dirs_bytes) {
    text.resize(most_user_dirs_bytes);
    std::size_t used = 0;
    while (used < text.size()) {
      ssize_t got = ::read(fd, text.data() + used, text.size() - used);
      if (got <= 0) break;
      used += static_cast<std::size_t>(got);
    }
    text.resize(used);
  }
  ::close(fd);
  return text;
}

}  // namespace

std::optional<std::string> download_dir_setting(std::string_view user_dirs, std::string_view home) {
  constexpr std::string_view key = "XDG_DOWNLOAD_DIR=";
  std::optional<std::string> setting;
  std::size_t start = 0;
  while (start < user_dirs.size()) {
    std::size_t end = user_dirs.find('\n', start);
    if (end == std::string_view::npos) end = user_dirs.size();
    std::string_view line = user_dirs.substr(start, end - start);
    start = end + 1;
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    if (!line.starts_with(key)) continue;
    auto value = quoted_value(line.substr(key.size()));
    if (!value) continue;
    // The last setting counts, as in a shell.
    if (value->starts_with("$HOME")) {
      std::string rest = value->substr(5);
      if (rest.empty() || rest == "/" || rest.front() != '/' || home.empty()) {
        setting.reset();
        continue;
      }
      setting = std::string(home) + rest;
    } else if (value->starts_with("/")) {
      setting = *value;
    } else {
      setting.reset();
    }
  }
  return setting;
}

std::string user_download_folder() {
  std::string home = home_folder();
  if (home.empty()) return {};
  std::string config = environment("XDG_CONFIG_HOME");
  if (!config.starts_with('/')) config = home + "/.config";
  auto setting = download_dir_setting(read_small_file(config + "/user-dirs.dirs"), home);
  return download_folder(setting.value_or(""), home);
}

}  // namespace casement::downloads
