/*
 * Turns the portal's number into a colour scheme and lets an explicit choice there outweigh the
 * toolkit's setting.
 */
#include "color_scheme.hpp"

namespace casement::detail {

ColorScheme color_scheme_from_portal(std::uint32_t value) {
  switch (value) {
    case 1:
      return ColorScheme::dark;
    case 2:
      return ColorScheme::light;
    default:
      return ColorScheme::no_preference;
  }
}

bool prefers_dark(ColorScheme portal, bool toolkit_prefers_dark) {
  switch (portal) {
    case ColorScheme::dark:
      return true;
    case ColorScheme::light:
      return false;
    case ColorScheme::no_preference:
      return toolkit_prefers_dark;
  }
  // Reached only by a value outside the enumerators, which then counts as no preference.
  return toolkit_prefers_dark;
}

}  // namespace casement::detail
