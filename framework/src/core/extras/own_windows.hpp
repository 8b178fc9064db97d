#pragma once
// When a page's window.open gets a window of the shell, and how large it is.

#include <string_view>

namespace casement::detail {

// True when `target` (the URL to open) and `opener` (the address of the
// document that asked, as the engine's request names it) both are of
// `origin` exactly: scheme, host and port. A missing or unparsable address
// is of no origin.
bool opens_own_window(std::string_view target, std::string_view opener, std::string_view origin);

struct OwnWindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const OwnWindowSize&, const OwnWindowSize&) = default;
};

inline constexpr OwnWindowSize own_window_default_size{800, 600};
inline constexpr OwnWindowSize own_window_min_size{240, 160};
inline constexpr OwnWindowSize own_window_max_size{2560, 1600};

// The size the features asked for (0 or less: not asked), within the bounds.
OwnWindowSize own_window_size(int asked_width, int asked_height);

}  // namespace casement::detail
