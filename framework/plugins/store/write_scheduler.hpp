#pragma once
// Delayed writes: a store asks for a write some time after its last change;
// asking again moves the time, cancelling drops it. One thread serves every
// store of a plug-in and sleeps until the next write is due.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <thread>

namespace casement::store {

class WriteScheduler {
 public:
  using Clock = std::chrono::steady_clock;
  using Key = const void*;

  WriteScheduler() = default;
  WriteScheduler(const WriteScheduler&) = delete;
  WriteScheduler& operator=(const WriteScheduler&) = delete;
  ~WriteScheduler();

  // Runs `write` at `due` (on the scheduler's thread), replacing what `key` had asked for.
  void schedule(Key key, Clock::time_point due, std::function<void()> write);
  void cancel(Key key);
  // Whether `key` has a write waiting for its time.
  bool pending(Key key) const;
  // Drops every pending write and ends the thread; later requests are ignored.
  void stop();

 private:
  struct Pending {
    Clock::time_point due;
    std::function<void()> write;
  };
  void serve();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::map<Key, Pending> pending_;
  bool stopped_ = false;
  std::thread thread_;
};

}  // namespace casement::store
