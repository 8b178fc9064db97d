#pragma once
// Reading the generator's input files.

#include <casement/result.hpp>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gen_context {

casement::Result<std::vector<std::uint8_t>> read_bytes(const std::filesystem::path& file);

// Every regular file below `folder`, as "/"-separated paths relative to it, sorted.
casement::Result<std::vector<std::string>> list_files(const std::filesystem::path& folder);

// Writes `text` to `file`, creating its folder.
casement::Result<void> write_text(const std::filesystem::path& file, const std::string& text);

}  // namespace gen_context
