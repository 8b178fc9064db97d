#pragma once
// Page zoom in the steps browsers use, from 50 % to 300 %.

#include <optional>
#include <string>

namespace casement::detail {

inline constexpr double default_zoom = 1.0;

// The next step above or below `level` (a level between steps goes to the
// nearest step in that direction); the same level at either end.
double zoom_in(double level);
double zoom_out(double level);

// A level read from outside (a file): the nearest step, or none when it is
// not a finite positive number.
std::optional<double> valid_zoom(double level);

}  // namespace casement::detail
