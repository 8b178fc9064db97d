#pragma once
// Hands notifications to the system one at a time on a thread of its own,
// and bounds how long a caller waits: a notification server that hangs
// blocks that thread (for up to the bus's 25 s call time-out), never the
// callers for longer than the bound, and never the event loop.

#include "notification.hpp"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace casement::notification {

class Delivery {
 public:
  // Blocking: shows one notification or says why not.
  using Deliver = std::function<Result<void>(const Sender& sender, const Notification&)>;

  struct Limits {
    std::chrono::milliseconds wait;  // how long a caller waits for the system
    std::size_t queue;               // notifications that may wait for their turn
  };

  // The delivering thread runs for the life of the process; a Delivery is
  // therefore never destroyed once it has started one.
  Delivery(Deliver deliver, Limits limits);
  Delivery(const Delivery&) = delete;
  Delivery& operator=(const Delivery&) = delete;

  // Waits at most `limits.wait`. A notification whose caller gave up before
  // its turn came is dropped; one already with the system may still appear.
  Result<void> send(Sender sender, Notification notification);

 private:
  struct Job;
  void run();

  const Deliver deliver_;
  const Limits limits_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<Job>> queue_;
  bool started_ = false;
};

// The process's delivery to the system's notification server.
Delivery& system_delivery();

}  // namespace casement::notification
