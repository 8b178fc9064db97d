#pragma once
// Which folder revealing an item opens. Only items inside the user's
// Downloads folder (casement::downloads::user_download_folder, the saver's
// own answer) are revealed. folder_to_reveal touches the disk, so it does not
// belong on the event-loop thread.

#include <casement/result.hpp>

#include <string>

namespace casement::opener {

// The folder that shows `item`: the folder holding it, when `item` is an
// absolute path to an existing file or folder strictly inside `downloads`,
// with ".." parts and symbolic links resolved. Otherwise the refusal, as the
// text for the page.
Result<std::string> folder_to_reveal(const std::string& item, const std::string& downloads);

}  // namespace casement::opener
