/*
 * Turns stream and directory failures into Result errors that carry the path, so the generator can
 * pass them straight on to its caller. Files are handled in binary mode both ways, which keeps the
 * bytes identical on each platform.
 */
#include "files.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace gen_context {

namespace fs = std::filesystem;

casement::Result<std::vector<std::uint8_t>> read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return casement::make_error("cannot read " + file.string());
  std::vector<std::uint8_t> bytes;
  std::transform(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), std::back_inserter(bytes),
                 [](char c) { return static_cast<std::uint8_t>(c); });
  if (in.bad()) return casement::make_error("cannot read " + file.string());
  return bytes;
}

casement::Result<std::vector<std::string>> list_files(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code error;
  // The error_code forms report a folder that cannot be opened or entered through `error`; that
  // ends the loop and becomes a failure below, so a partial list is not returned.
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file()) files.push_back(it->path().lexically_relative(folder).generic_string());
  }
  if (error) return casement::make_error("cannot list " + folder.string() + ": " + error.message());
  // Directory iteration has no specified order, and the assets and capabilities are emitted in the
  // order given here.
  std::sort(files.begin(), files.end());
  return files;
}

casement::Result<void> write_text(const fs::path& file, const std::string& text) {
  std::error_code error;
  if (file.has_parent_path()) fs::create_directories(file.parent_path(), error);
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out << text;
  // Closing flushes the buffer, so a write that fails late, as on a full disk, shows in the stream
  // state tested next.
  out.close();
  if (error || !out) return casement::make_error("cannot write " + file.string());
  return {};
}

}  // namespace gen_context
