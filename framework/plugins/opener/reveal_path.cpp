#include "reveal_path.hpp"

#include <filesystem>
#include <string_view>

namespace casement::opener {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view refusal = "reveal_item_in_dir: ";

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
