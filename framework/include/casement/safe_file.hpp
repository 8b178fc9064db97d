#pragma once
// Reading a file that the application takes in at start or on a key (its
// settings, its stores): only a regular file is read, never a FIFO, a device
// or a socket that could block or never end; only up to a size that the
// caller names; and JSON only up to a depth that the parser and whatever
// walks the value can take. A file that fails any of these is "damaged": the
// caller keeps it aside with set_aside_file before writing a new one, and
// never writes back a tree it could not read.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace casement {

// How deep a JSON file may nest (the top value is the first level).
inline constexpr std::size_t max_json_file_depth = 256;

// The whole file when it is a regular file of at most `max_bytes`; nothing
// when it does not exist; else an error naming the path and the reason
// ("not a regular file", "larger than N bytes", or the system's error).
// Opening never blocks: a FIFO is opened non-blocking and refused.
Result<std::optional<std::string>> read_regular_file(const std::string& path, std::size_t max_bytes);

// The JSON value of `text`; none when it is not JSON or nests deeper than
// `max_depth`.
std::optional<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth = max_json_file_depth);

struct JsonFile {
  enum class State { missing, read, damaged };
  State state = State::missing;
  nlohmann::json value;  // when read: the top value (an object)
  std::string problem;   // when damaged: why
};

// A settings-like file: a JSON object read with the limits above. An empty
// file is missing; a file that is no object is damaged.
JsonFile read_json_file(const std::string& path, std::size_t max_bytes);

// The UTC time as it goes into the name of a file set aside: "20261218T070312Z".
std::string utc_file_stamp();

// Renames a damaged file out of the way, to "<path>.unreadable-<UTC stamp>"
// ("-2", "-3", ... when taken), and returns the new name.
Result<std::string> set_aside_file(const std::string& path);

}  // namespace casement
