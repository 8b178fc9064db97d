#pragma once
// Worker threads for work that must not hold up the event-loop thread:
// command tasks, and calls that may block (a desktop service that is slow
// to answer). Tasks run concurrently and finish in any order.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace casement {

class AsyncRuntime {
 public:
  using Task = std::function<void()>;

  // Starts `core_workers` threads at once and adds more, up to `max_workers`,
  // whenever a task arrives while every thread is busy, so that tasks that
  // block do not hold up the ones behind them.
  AsyncRuntime(std::size_t core_workers, std::size_t max_workers);

  // Stops taking tasks, drops the ones not yet started, waits for the running
  // ones and joins every thread.
  ~AsyncRuntime();

  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Queues `task`; returns at once. An exception that leaves a task is
  // dropped. After shutdown has begun, the task is dropped without running.
  void spawn(Task task);

  // Threads started so far.
  std::size_t worker_count() const;

 private:
  void work();

  const std::size_t max_workers_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::vector<std::thread> workers_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The process's run time, made at its first use with one core worker per
// processor (at least two) and joined when the process exits normally.
AsyncRuntime& async_runtime();

// Runs `task` on the process's run time.
void spawn(AsyncRuntime::Task task);

}  // namespace casement
