#include <casement/async_runtime.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Hang guard only: a correct run passes long before it.
constexpr auto hang_guard = 30s;

// Lets tasks wait until `count` of them are inside at the same time.
class Meeting {
 public:
  explicit Meeting(int count) : count_(count) {}

  bool arrive_and_wait() {
    std::unique_lock lock(mutex_);
    if (++arrived_ == count_) all_in_.notify_all();
    return all_in_.wait_for(lock, hang_guard, [this] { return arrived_ >= count_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable all_in_;
  int count_;
  int arrived_ = 0;
};

TEST(AsyncRuntime, TasksRunAtTheSameTime) {
  casement::AsyncRuntime runtime(2, 2);
  Meeting meeting(2);
  std::promise<bool> first;
  std::promise<bool> second;
  runtime.spawn([&] { first.set_value(meeting.arrive_and_wait()); });
  runtime.spawn([&] { second.set_value(meeting.arrive_and_wait()); });
  EXPECT_TRUE(first.get_future().get());
  EXPECT_TRUE(second.get_future().get());
}

TEST(AsyncRuntime, AddsWorkersWhileEveryOneIsBusyUpToTheLimit) {
  casement::AsyncRuntime runtime(1, 3);
  Meeting meeting(4);  // three tasks and this thread
  std::promise<void> release;
  auto released = release.get_future().share();
  for (int i = 0; i < 3; ++i) {
    runtime.spawn([&meeting, released] {
      meeting.arrive_and_wait();
      released.wait();
    });
  }
  ASSERT_TRUE(meeting.arrive_and_wait());
  // Two more while all three are held: the limit keeps them in the queue.
  std::atomic<int> later = 0;
  std::promise<void> later_done;
  runtime.spawn([&] { ++later; });
  runtime.spawn([&] {
    ++later;
    later_done.set_value();
  });
  EXPECT_EQ(runtime.worker_count(), 3u);
  release.set_value();
  later_done.get_future().wait();
  EXPECT_EQ(runtime.worker_count(), 3u);
}

// Runs `count` tasks that stay until all of them are inside at the same time, which takes
// `count` threads; returns once they have all left.
bool hold_at_once(casement::AsyncRuntime& runtime, int count) {
  auto meeting = std::make_shared<Meeting>(count);
  auto left = std::make_shared<std::atomic<int>>(0);
  auto all_met = std::make_shared<std::atomic<bool>>(true);
  for (int i = 0; i < count; ++i) {
    runtime.spawn([meeting, left, all_met] {
      if (!meeting->arrive_and_wait()) *all_met = false;
      ++*left;
    });
  }
  auto deadline = std::chrono::steady_clock::now() + hang_guard;
  while (*left < count && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  return *left == count && *all_met;
}

bool wait_for_workers(const casement::AsyncRuntime& runtime, std::size_t count) {
  auto deadline = std::chrono::steady_clock::now() + hang_guard;
  while (runtime.worker_count() != count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(1ms);
  }
  return runtime.worker_count() == count;
}

// A task that says when it started and waits to be let go, then names the
// thread it ran on.
struct HeldTask {
  std::promise<void> started;
  std::promise<void> release;
  std::promise<std::thread::id> ran_on;

  void spawn_on(casement::AsyncRuntime& runtime) {
    runtime.spawn([this, go = release.get_future().share()] {
      started.set_value();
      go.wait();
      ran_on.set_value(std::this_thread::get_id());
    });
  }
  bool wait_started() { return started.get_future().wait_for(hang_guard) == std::future_status::ready; }
  std::thread::id finish() {
    release.set_value();
    auto ran = ran_on.get_future();
    return ran.wait_for(hang_guard) == std::future_status::ready ? ran.get() : std::thread::id();
  }
};

TEST(AsyncRuntime, AddedWorkersEndOnceIdleAndTheCoreOnesStay) {
  casement::AsyncRuntime runtime(1, 3, 20ms);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(hold_at_once(runtime, 3));
    ASSERT_TRUE(wait_for_workers(runtime, 1)) << runtime.worker_count() << " workers left after the burst";
    // The core worker takes the first task; the second gets an added worker.
    HeldTask on_core, on_added;
    on_core.spawn_on(runtime);
    ASSERT_TRUE(on_core.wait_started());
    on_added.spawn_on(runtime);
    ASSERT_TRUE(on_added.wait_started());
    // The core worker goes idle first, the added one after it.
    std::thread::id core = on_core.finish();
    std::thread::id added = on_added.finish();
    ASSERT_NE(core, std::thread::id());
    ASSERT_NE(added, core);
    // Once the added worker has ended for idleness, the core worker, idle
    // for longer, is still there and serves.
    ASSERT_TRUE(wait_for_workers(runtime, 1));
    HeldTask after;
    after.spawn_on(runtime);
    EXPECT_EQ(after.finish(), core);
  }
}

TEST(AsyncRuntime, ATaskThatThrowsLeavesItsWorkerServing) {
  casement::AsyncRuntime runtime(1, 1);
  std::promise<void> after;
  runtime.spawn([] { throw std::runtime_error("task failed"); });
  runtime.spawn([&] { after.set_value(); });
  EXPECT_EQ(after.get_future().wait_for(hang_guard), std::future_status::ready);
}

TEST(AsyncRuntime, ShutdownFinishesRunningTasksAndDropsQueuedOnes) {
  auto runtime = std::make_unique<casement::AsyncRuntime>(1, 1);
  std::promise<void> release;
  std::promise<void> started;
  std::atomic<bool> running_finished = false;
  std::atomic<bool> queued_ran = false;
  auto queued_capture = std::make_shared<int>(0);
  std::weak_ptr<int> queued_alive = queued_capture;
  runtime->spawn([&, released = release.get_future().share()] {
    started.set_value();
    released.wait();
    running_finished = true;
  });
  runtime->spawn([&, capture = std::move(queued_capture)] { queued_ran = true; });
  started.get_future().wait();

  std::thread stopper([&] { runtime.reset(); });
  // The queued task is dropped (its captures freed) before the running one ends.
  while (!queued_alive.expired()) std::this_thread::sleep_for(1ms);
  release.set_value();
  stopper.join();
  EXPECT_TRUE(running_finished);
  EXPECT_FALSE(queued_ran);
}

TEST(AsyncRuntime, TheProcessRunTimeServesSpawnedTasks) {
  std::promise<std::thread::id> ran_on;
  casement::spawn([&] { ran_on.set_value(std::this_thread::get_id()); });
  auto id = ran_on.get_future().get();
  EXPECT_NE(id, std::this_thread::get_id());
  EXPECT_GE(casement::async_runtime().worker_count(), 2u);
}

}  // namespace
