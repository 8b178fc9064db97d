#include <casement/async_runtime.hpp>

#include <algorithm>
#include <utility>

namespace casement {

namespace {

// Enough threads for several slow calls at once; beyond this, tasks wait.
constexpr std::size_t max_process_workers = 64;

}  // namespace

AsyncRuntime::AsyncRuntime(std::size_t core_workers, std::size_t max_workers)
    : max_workers_(std::max<std::size_t>({max_workers, core_workers, 1})) {
  std::lock_guard lock(mutex_);
  for (std::size_t i = 0; i < std::max<std::size_t>(core_workers, 1); ++i) workers_.emplace_back([this] { work(); });
}

AsyncRuntime::~AsyncRuntime() {
  std::deque<Task> dropped;
  std::vector<std::thread> workers;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    dropped.swap(queue_);
    workers.swap(workers_);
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
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return;
    queue_.push_back(std::move(task));
    if (queue_.size() > idle_ && workers_.size() < max_workers_) workers_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
}

std::size_t AsyncRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void AsyncRuntime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (stopping_) return;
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
