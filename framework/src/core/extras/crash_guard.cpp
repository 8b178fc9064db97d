/*
 * Counts process ends that follow closely on one another and picks the response from that count.
 */
#include "crash_guard.hpp"

namespace casement::detail {

CrashResponse CrashGuard::on_process_ended(Clock::time_point now) {
  // Each end is measured from the one before: ends at 0, 50 and 100 seconds give 1, 2 and 3, while
  // a gap of exactly 60 starts again at 1.
  bool soon_after = last_end_ && now - *last_end_ < window;
  ends_in_a_row_ = soon_after ? ends_in_a_row_ + 1 : 1;
  last_end_ = now;
  switch (ends_in_a_row_) {
    case 1:
      return CrashResponse::reload;
    case 2:
      return CrashResponse::show_stopped_page;
    default:
      return CrashResponse::nothing;
  }
}

}  // namespace casement::detail
