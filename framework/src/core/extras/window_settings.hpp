#pragma once
// The settings a window keeps between runs (its zoom level), as the text of
// the application's settings file: {"windows": {"<label>": {"zoom": 1.25}}}.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

inline constexpr std::string_view window_settings_file = "window-settings.json";
// The settings file is a few hundred bytes; anything near this is not ours.
inline constexpr std::size_t window_settings_max_bytes = 1 << 20;

// Whether `text` is there but not a settings object (not JSON, not an
// object, or nested deeper than a JSON file may be): such a file is set
// aside, never written back.
bool settings_damaged(std::string_view text);

// The zoom kept for `label`; none when the text, or its entry, is missing,
// damaged or out of range.
std::optional<double> read_zoom(std::string_view text, std::string_view label);

// `text` with the zoom of `label` set; other windows' entries and unknown
// keys stay, a damaged text is replaced by a new object.
std::string with_zoom(std::string_view text, std::string_view label, double zoom);

}  // namespace casement::detail
