#include <casement/async_runtime.hpp>

#include <algorithm>
#include <utility>

namespace casement {

namespace {

// Enough threads for several slow calls at once; beyond this, tasks wait.
constexpr std::size_t max_process_workers = 64;

}  // namespace

AsyncRuntime::AsyncRuntime(std::size_t core_workers, std::size_t max_workers, std::chrono::milliseconds spare_idle)
    : max_workers_(std::max<std::size_t>({max_workers, core_workers, 1})), spare_idle_(spare_idle) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < std::max<std::size_t>(core_workers, 1); ++i) start_worker(false);
}

// Called with the lock held.
void AsyncRuntime::start_worker(bool spare) {
  workers_.emplace_back([this, spare] { work(spare); });
}

AsyncRuntime::~AsyncRuntime() {
  std::deque<Task> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
    for (auto& ended : ended_) workers.push_back(std::move(ended));
    ended_.clear();
  }
  wake_.notify_all();
  dropped.clear();  // outside the lock: a task's captures may spawn again
  for (auto& worker : workers) {
    // A process that exits from inside a task must not wait for itself.
    if (worker.get_id() == std::this_thread::get_id()) {
      worker.detach();
    } else {
      worker.join();
    }
  }
}

void AsyncRuntime::spawn(Task task) {
  if (!task) return;
  join_ended();
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_ && workers_.size() < max_workers_) start_worker(true);
  }
  wake_.notify_one();
}

void AsyncRuntime::join_ended() {
  std::vector<std::thread> ended;
  {
    std::lock_guard lock(mutex_);
    ended.swap(ended_);
  }
  // Each has left work() or is about to: the joins are short.
  for (auto& thread : ended) thread.join();
}

std::size_t AsyncRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void AsyncRuntime::work(bool spare) {
  std::unique_lock lock(mutex_);
  auto has_work = [this] { return stopping_ || !queue_.empty(); };
  for (;;) {
    ++idle_;
    // A core worker waits without a time limit: an idle process wakes no thread here.
    bool woken = true;
    if (spare) {
      woken = wake_.wait_for(lock, spare_idle_, has_work);
    } else {
      wake_.wait(lock, has_work);
    }
    --idle_;
    if (stopping_) return;
    if (!woken) {
      // Idle for spare_idle_: hand this thread over to be joined and end it.
      auto self = std::find_if(workers_.begin(), workers_.end(),
                               [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
      ended_.push_back(std::move(*self));
      workers_.erase(self);
      return;
    }
    Task task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    try {
      task();
    } catch (...) {
      // A task reports its own failures; one that throws still frees its thread.
    }
    task = nullptr;  // its captures go before the lock is taken again
    lock.lock();
  }
}

AsyncRuntime& async_runtime() {
  static AsyncRuntime runtime(std::max(2u, std::thread::hardware_concurrency()), max_process_workers);
  return runtime;
}

void spawn(AsyncRuntime::Task task) { async_runtime().spawn(std::move(task)); }

}  // namespace casement
