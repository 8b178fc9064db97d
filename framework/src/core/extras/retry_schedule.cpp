/*
 * Computes a wait that doubles with each attempt up to a ceiling.
 */
#include "retry_schedule.hpp"

#include <algorithm>

namespace casement::detail {

std::chrono::seconds retry_delay(unsigned attempt) {
  constexpr std::chrono::seconds longest{30};
  // Returning early also keeps the shift below the width of unsigned; attempt 4 still gives 16
  // seconds.
  if (attempt >= 5) return longest;
  return std::min(longest, std::chrono::seconds{1u << attempt});
}

}  // namespace casement::detail
