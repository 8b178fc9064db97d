#pragma once
// The file work of a finished download and of the start, over a seam: the
// calls go through DownloadFiles, so that a test makes a rename, a link or a
// removal fail the way a full disk, a file system without the exclusive
// rename or a folder without rights would, with no disk at all.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

// Each call behaves like the POSIX call it names: -1 with errno set on
// failure. The back end's implementation makes the real calls.
class DownloadFiles {
 public:
  virtual ~DownloadFiles() = default;
  // rename that never replaces: EEXIST when `to` exists; EINVAL or ENOSYS
  // when the file system cannot do it.
  virtual int rename_exclusive(const std::string& from, const std::string& to) = 0;
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // The names in `folder` that are regular files (no link followed).
  virtual std::vector<std::string> regular_files(const std::string& folder) = 0;
  // Whether a running download, of this or another process, holds `path`.
  virtual bool held(const std::string& path) = 0;
};

// The hidden name a download is written under: this prefix and six
// characters (the engine adds ".wkdownload" while it writes).
inline constexpr std::string_view partial_prefix = ".download-";
inline constexpr std::string_view engine_partial_suffix = ".wkdownload";

// Where a finished download went: its final name, or why it stayed where it
// was.
struct Settled {
  std::optional<std::string> name;
  std::string failure;
};

// Most numbered names tried for a free one before the download fails.
inline constexpr unsigned most_numbered_names = 10000;

// Moves the complete file `temporary` into `folder` under the first free
// numbered form of `name` (casement::downloads::numbered_name); never over an
// existing file, whoever made it meanwhile. Where the file system has no
// exclusive rename, a hard link (which cannot replace either) and the
// temporary name's removal.
Settled settle_download(DownloadFiles& files, const std::string& temporary, const std::string& folder,
                        const std::string& name);

// Whether `name` is one the shell gives a partial download: the prefix and
// six letters or digits, with or without the engine's suffix.
bool is_partial_name(std::string_view name);

// Removes from `folder` the partial downloads that a shell left when it ended
// mid-download: files named by is_partial_name that no running download
// holds (for the engine's file, the shell's file it belongs to). The names
// removed.
std::vector<std::string> remove_left_partials(DownloadFiles& files, const std::string& folder);

}  // namespace casement::detail
