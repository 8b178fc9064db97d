#pragma once
// The desktop's colour-scheme preference, as the XDG desktop portal gives
// it (org.freedesktop.appearance color-scheme: 0 none, 1 dark, 2 light).

#include <cstdint>

namespace casement::detail {

enum class ColorScheme { no_preference, dark, light };

// Values the portal does not define count as no preference.
ColorScheme color_scheme_from_portal(std::uint32_t value);

// Whether pages are told that the desktop prefers dark: the portal's answer
// where it gives one, else what the toolkit's theme says.
bool prefers_dark(ColorScheme portal, bool toolkit_prefers_dark);

}  // namespace casement::detail
