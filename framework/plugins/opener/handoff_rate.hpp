#pragma once
// How many URLs the application hands to the system within a minute. A page
// that has gone bad could otherwise have the default browser or mail program
// started over and over, with nobody clicking; a person opens a few links a
// minute at most.

#include <chrono>
#include <cstddef>
#include <deque>
#include <mutex>

namespace casement::opener {

inline constexpr std::size_t max_handoffs_a_minute = 20;

class HandoffRate {
 public:
  using Clock = std::chrono::steady_clock;

  // Whether one more hand-over may happen at `now`; counts it when so.
  bool allow(Clock::time_point now);

 private:
  std::mutex mutex_;
  std::deque<Clock::time_point> recent_;
};

}  // namespace casement::opener
