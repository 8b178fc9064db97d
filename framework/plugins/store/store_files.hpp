#pragma once
// Reading and durably writing the store's files through a FileSystem.

#include "file_system.hpp"

#include <casement/result.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::store {

// The most a store file may hold; a larger one is not read (and so kept aside
// before the store is written again).
inline constexpr std::size_t max_file_bytes = std::size_t{64} << 20;

// The whole file; nothing when it does not exist. Only a regular file is
// read, never a FIFO or a device, and none larger than max_file_bytes.
Result<std::optional<std::string>> read_file(FileSystem& fs, const std::string& path);

// Creates the folder and its missing parents, each with mode 0700.
Result<void> create_folders(FileSystem& fs, const std::string& folder);

// Replaces the file atomically and durably: the bytes go to a temporary file
// in the same folder (mode 0600), which is flushed to disk and renamed over
// the file; then the folder is flushed so the rename itself survives a
// power loss. A crash at any point leaves the old file or the new one whole.
// Missing folders are created.
Result<void> write_file_durably(FileSystem& fs, const std::string& path, const std::vector<std::string_view>& pieces);

// "<path>.unreadable-<stamp>", with "-2", "-3", ... added when that name is taken.
// Keeps the file's content under that name, leaving the file itself in
// place for its replacement to be renamed over it: a hard link where the file
// system has them, else a durable copy. Returns the new name, or an empty one
// when the file no longer exists.
Result<std::string> keep_aside(FileSystem& fs, const std::string& path, std::string_view stamp);

// Whether `file_name` (the last part of a path) is one the store gives its
// own files beside a store file: the temporary "<name>.tmp" and the kept
// "<name>.unreadable-<stamp>". No store may have such a name.
bool is_own_file_name(std::string_view file_name);

// Writes `bytes` durably to a new file beside `path`, named as keep_aside does.
Result<std::string> write_aside(FileSystem& fs, const std::string& path, std::string_view stamp,
                                const std::vector<std::string_view>& pieces);

std::string folder_of(const std::string& path);

}  // namespace casement::store
