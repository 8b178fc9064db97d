#pragma once
// Worker threads for work that must not hold up the event-loop thread:
// command tasks, and calls that may block (a desktop service that is slow
// to answer). Tasks run concurrently and finish in any order.

#include <chrono>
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
  // block do not hold up the ones behind them. An added thread ends once it
  // has waited `spare_idle` without a task; the core ones stay.
  AsyncRuntime(std::size_t core_workers, std::size_t max_workers,
               std::chrono::milliseconds spare_idle = std::chrono::seconds(30));

  // Stops taking tasks, drops the ones not yet started, waits for the running
  // ones and joins every thread.
  ~AsyncRuntime();

  AsyncRuntime(const AsyncRuntime&) = delete;
  AsyncRuntime& operator=(const AsyncRuntime&) = delete;

  // Queues `task`; returns at once. An exception that leaves a task is
  // dropped. After shutdown has begun, the task is dropped without running.
  void spawn(Task task);

  // Threads serving now (core and added ones not yet ended).
  std::size_t worker_count() const;

 private:
  void start_worker(bool spare);
  void work(bool spare);
  void join_ended();

  const std::size_t max_workers_;
  const std::chrono::milliseconds spare_idle_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> queue_;
  std::vector<std::thread> workers_;
  std::vector<std::thread> ended_;  // added threads that have left work(), joined later
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

// The process's run time, made at its first use with one core worker per
// processor (at least two) and joined when the process exits normally.
AsyncRuntime& async_runtime();

// Runs `task` on the process's run time.
void spawn(AsyncRuntime::Task task);

}  // namespace casement
