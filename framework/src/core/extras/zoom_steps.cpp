/*
 * Moves zoom levels along one fixed table of steps.
 */
#include "zoom_steps.hpp"

#include <array>
#include <cmath>

namespace casement::detail {

namespace {

// The order must stay ascending: zoom_in takes the first larger step, zoom_out the first smaller
// one from the end.
constexpr std::array<double, 13> steps{0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0};
// Levels this close count as the same step (levels come back from a file).
constexpr double tolerance = 0.005;

}  // namespace

double zoom_in(double level) {
  for (double step : steps) {
    if (step > level + tolerance) return step;
  }
  return steps.back();
}

double zoom_out(double level) {
  for (auto step = steps.rbegin(); step != steps.rend(); ++step) {
    // The tolerance makes 0.672 count as 0.67, so zooming out gives 0.5.
    if (*step < level - tolerance) return *step;
  }
  return steps.front();
}

std::optional<double> valid_zoom(double level) {
  if (!std::isfinite(level) || level <= 0) return std::nullopt;
  double nearest = steps.front();
  for (double step : steps) {
    // Levels beyond the table go to its nearer end: 9 becomes 3.0.
    if (std::fabs(step - level) < std::fabs(nearest - level)) nearest = step;
  }
  return nearest;
}

}  // namespace casement::detail
