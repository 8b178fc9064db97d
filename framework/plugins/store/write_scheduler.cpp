/*
 * Runs delayed writes on one thread, started by the first request. Under the mutex it finds the
 * earliest due time, sleeps until then and takes out what is due, then runs those writes unlocked.
 * Once stopped, it cannot be started again.
 */
#include "write_scheduler.hpp"

#include <vector>

namespace casement::store {

WriteScheduler::~WriteScheduler() { stop(); }

void WriteScheduler::schedule(Key key, Clock::time_point due, std::function<void()> write) {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    pending_[key] = Pending{due, std::move(write)};
    if (!thread_.joinable()) thread_ = std::thread([this] { serve(); });
  }
  // The new time may be earlier than the one the thread sleeps towards.
  wake_.notify_one();
}

// A write that serve has already taken out still runs.
void WriteScheduler::cancel(Key key) {
  std::lock_guard lock(mutex_);
  pending_.erase(key);
}

bool WriteScheduler::pending(Key key) const {
  std::lock_guard lock(mutex_);
  return pending_.contains(key);
}

void WriteScheduler::stop() {
  std::thread thread;
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
    pending_.clear();
    // Moved out under the lock, so only one caller of stop gets to join it.
    thread = std::move(thread_);
  }
  wake_.notify_one();
  if (!thread.joinable()) return;
  // The last owner may let go from inside a write, on the thread itself.
  if (thread.get_id() == std::this_thread::get_id()) {
    thread.detach();
  } else {
    thread.join();
  }
}

void WriteScheduler::serve() {
  std::unique_lock lock(mutex_);
  while (!stopped_) {
    if (pending_.empty()) {
      wake_.wait(lock);
      continue;
    }
    auto next = Clock::time_point::max();
    for (const auto& [key, pending] : pending_) next = std::min(next, pending.due);
    if (Clock::now() < next) {
      wake_.wait_until(lock, next);
      continue;
    }
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due <= Clock::now()) {
        due.push_back(std::move(it->second.write));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // Unlocked, so that a write may itself call schedule or cancel without deadlock.
    lock.unlock();
    for (auto& write : due) write();
    lock.lock();
  }
}

}  // namespace casement::store
