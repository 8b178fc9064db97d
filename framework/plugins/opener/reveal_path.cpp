#include "reveal_path.hpp"

#include <casement/home_folder.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace casement::opener {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view refusal = "reveal_item_in_dir: ";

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

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// `path` without a trailing empty part ("/a/b/" is "/a/b").
fs::path without_trailing_slash(fs::path path) {
  if (!path.has_filename() && path.has_relative_path()) path = path.parent_path();
  return path;
}

// Whether `item` lies strictly below `folder`, part by part (both normal).
bool strictly_inside(const fs::path& item, const fs::path& folder) {
  auto item_part = item.begin();
  for (const auto& folder_part : folder) {
    if (item_part == item.end() || *item_part != folder_part) return false;
    ++item_part;
  }
  return item_part != item.end();
}

Error outside(const std::string& item, const std::string& downloads) {
  return Error{std::string(refusal) + "only items inside the Downloads folder (" + downloads +
               ") can be revealed, not " + item};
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

std::string downloads_folder() {
  std::string home = home_folder();
  std::string config = environment("XDG_CONFIG_HOME");
  if (config.empty() || config.front() != '/') config = home.empty() ? "" : home + "/.config";
  if (!config.empty()) {
    if (auto setting = download_dir_setting(read_text(config + "/user-dirs.dirs"), home)) return *setting;
  }
  return home.empty() ? "" : home + "/Downloads";
}

Result<std::string> folder_to_reveal(const std::string& item, const std::string& downloads) {
  fs::path item_path(item);
  if (!item_path.is_absolute()) return Error{std::string(refusal) + "path must be absolute"};
  if (downloads.empty()) return Error{std::string(refusal) + "the Downloads folder is not known"};
  std::error_code error;
  fs::path folder = without_trailing_slash(fs::path(downloads).lexically_normal());
  fs::path real_folder = fs::canonical(folder, error);
  if (error) return outside(item, downloads);
  // Only names inside the folder are looked up at all, so that a page
  // cannot learn what exists elsewhere.
  fs::path normal = without_trailing_slash(item_path.lexically_normal());
  if (!strictly_inside(normal, folder) && !strictly_inside(normal, real_folder)) return outside(item, downloads);
  fs::path real_item = fs::canonical(normal, error);
  if (error) return Error{std::string(refusal) + "no such file or folder: " + item};
  // Symbolic links may lead out of the folder.
  if (!strictly_inside(real_item, real_folder)) return outside(item, downloads);
  return real_item.parent_path().string();
}

}  // namespace casement::opener
