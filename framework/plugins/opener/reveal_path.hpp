#pragma once
// Which folder revealing an item opens. Only items inside the user's
// Downloads folder are revealed. Both downloads_folder and folder_to_reveal
// touch the disk, so neither belongs on the event-loop thread.

#include <casement/result.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace casement::opener {

// The user's Downloads folder: XDG_DOWNLOAD_DIR from the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs), else
// ~/Downloads. Empty when HOME is not set.
std::string downloads_folder();

// XDG_DOWNLOAD_DIR as the text of a user-dirs file sets it, with "$HOME"
// replaced by `home`. Nothing when the file does not set it, sets it to the
// home folder itself (the folder is turned off) or to a relative path.
std::optional<std::string> download_dir_setting(std::string_view user_dirs, std::string_view home);

// The folder that shows `item`: the folder holding it, when `item` is an
// absolute path to an existing file or folder strictly inside `downloads`,
// with ".." parts and symbolic links resolved. Otherwise the refusal, as the
// text for the page.
Result<std::string> folder_to_reveal(const std::string& item, const std::string& downloads);

}  // namespace casement::opener
