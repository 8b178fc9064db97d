#pragma once
// The platform-free side of downloads: which downloads a window may save, the
// folder they go to, the name each is saved under, and the progress of those
// that run. A back end streams the bytes and moves the files.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::downloads {

// The longest file name most Linux file systems take, in bytes.
inline constexpr std::size_t max_name_bytes = 255;
// The name of a download that suggests nothing usable.
inline constexpr std::string_view plain_name = "download";

// A file name from what a server or page suggests: path separators become
// "_", control and direction-changing characters go, bytes that are not
// UTF-8 become "_", leading dots and white space go, and the result is cut
// to max_name_bytes on a character boundary, keeping a short extension.
// plain_name when nothing is left.
std::string safe_file_name(std::string_view suggested);

// The candidate names for `name`, which is safe: 0 gives `name` itself, n
// gives "stem (n).ext" ("report (1).pdf"), cut to fit max_name_bytes.
std::string numbered_name(std::string_view name, unsigned n);

// The download folder: the user's XDG download folder when it is an absolute
// path, else the home folder's "Downloads"; empty when there is neither.
std::string download_folder(std::string_view xdg_download_folder, std::string_view home);

// XDG_DOWNLOAD_DIR as the text of a user-dirs file sets it, with "$HOME"
// replaced by `home`. Nothing when the file does not set it, sets it to the
// home folder itself (the folder is turned off) or to a relative path.
std::optional<std::string> download_dir_setting(std::string_view user_dirs, std::string_view home);

// The user's Downloads folder, the one answer for every part that saves
// there or shows what is there: XDG_DOWNLOAD_DIR from the user-dirs file
// ($XDG_CONFIG_HOME/user-dirs.dirs, else ~/.config/user-dirs.dirs; read only
// when it is a regular file of sane size), else ~/Downloads. Empty when HOME
// is not an absolute path. Reads the disk on every call.
std::string user_download_folder();

// Whether `host` is one of `hosts`: "example.com" matches that host,
// "*.example.com" its subdomains at any depth.
bool host_in(std::string_view host, const std::vector<std::string>& hosts);

// Whether a download of `download_url`, started while `page_url` is the top
// document, may be saved: the page is an http(s) page of one of `hosts`, and
// the download is an http(s) URL of one of them, a blob: URL that such a
// page made, or a data: URL. Deny by default: anything that does not parse
// or is of another kind is refused.
bool may_download(std::string_view page_url, std::string_view download_url, const std::vector<std::string>& hosts);

// One running download: bytes received, and bytes expected (0: unknown).
struct Transfer {
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
};

// The progress of these downloads taken together, from 0 to 1; none when no
// download among them knows its length.
std::optional<double> combined_progress(const std::vector<Transfer>& transfers);

}  // namespace casement::downloads
