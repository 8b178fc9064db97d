#pragma once
// The page calls under way, counted from the moment the router takes one
// until its answer has gone out (or its responder is dropped), so that the
// end of a run can refuse new calls and wait for the ones under way.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace casement::detail {

class RunningCalls : public std::enable_shared_from_this<RunningCalls> {
 public:
  // Held for as long as one call runs; null once the end has begun.
  using Ticket = std::shared_ptr<void>;
  Ticket begin();

  // Takes no more calls. `drained` is called (on the thread that ends the
  // last call, or here at once) when none is under way any more.
  void close(std::function<void()> drained);

  // Blocks until no call is under way, or `bound` has passed; says which.
  bool wait_drained(std::chrono::milliseconds bound);

  bool closed() const;

 private:
  void end();

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::size_t running_ = 0;
  bool closed_ = false;
  std::function<void()> drained_;
};

}  // namespace casement::detail
