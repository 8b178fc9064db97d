/*
 * Keeps a sliding one-minute window of allowed hand-overs, oldest first; a refused one is not
 * recorded, so retrying does not lengthen the wait.
 */
#include "handoff_rate.hpp"

namespace casement::opener {

bool HandoffRate::allow(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  while (!recent_.empty() && now - recent_.front() >= std::chrono::minutes(1)) recent_.pop_front();
  if (recent_.size() >= max_handoffs_a_minute) return false;
  recent_.push_back(now);
  return true;
}

}  // namespace casement::opener
