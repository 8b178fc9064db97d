/*
 * Counts tickets under one mutex and runs a callback once the count is zero after closing. begin()
 * raises the count, and a ticket's deleter lowers it through end().
 */
#include "running_calls.hpp"

namespace casement::detail {

RunningCalls::Ticket RunningCalls::begin() {
  std::lock_guard lock(mutex_);
  if (closed_) return nullptr;
  ++running_;
  // The ticket keeps the counter alive; the counter does not keep tickets.
  return Ticket(static_cast<void*>(this), [self = shared_from_this()](void*) { self->end(); });
}

void RunningCalls::end() {
  // Moved out under the lock but called after its release, so the callback can use this object
  // without deadlocking on mutex_.
  std::function<void()> drained;
  {
    std::lock_guard lock(mutex_);
    if (--running_ != 0) return;
    idle_.notify_all();
    if (closed_) drained = std::move(drained_);
  }
  if (drained) drained();
}

void RunningCalls::close(std::function<void()> drained) {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
    if (running_ != 0) {
      drained_ = std::move(drained);
      return;
    }
  }
  if (drained) drained();
}

bool RunningCalls::wait_drained(std::chrono::milliseconds bound) {
  std::unique_lock lock(mutex_);
  return idle_.wait_for(lock, bound, [this] { return running_ == 0; });
}

bool RunningCalls::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

}  // namespace casement::detail
