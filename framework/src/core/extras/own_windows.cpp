/*
 * Compares origins to decide whether a window.open stays within one origin, and brings an asked
 * size within fixed bounds.
 */
#include "own_windows.hpp"

#include <casement/url/url.hpp>

#include <algorithm>

namespace casement::detail {

namespace {

bool of_origin(std::string_view text, std::string_view origin) {
  if (text.empty()) return false;
  auto url = url::Url::try_parse(text);
  // Opaque origins all read "null", so without this test two unrelated ones would pass as equal.
  return url && url->origin() != "null" && url->origin() == origin;
}

int bounded(int asked, int fallback, int low, int high) {
  // Width and height are bounded separately: 100 by 0 becomes 240 by 600.
  return asked <= 0 ? fallback : std::clamp(asked, low, high);
}

}  // namespace

bool opens_own_window(std::string_view target, std::string_view opener, std::string_view origin) {
  return !origin.empty() && of_origin(target, origin) && of_origin(opener, origin);
}

OwnWindowSize own_window_size(int asked_width, int asked_height) {
  return {bounded(asked_width, own_window_default_size.width, own_window_min_size.width, own_window_max_size.width),
          bounded(asked_height, own_window_default_size.height, own_window_min_size.height,
                  own_window_max_size.height)};
}

}  // namespace casement::detail
