/*
 * Callers queue a Job and sleep on its own condition variable, while one detached thread, started
 * by the first send, takes jobs in order and stores each result. mutex_ guards the queue and
 * started_; a job's mutex guards its done, abandoned and result. Shared ownership keeps a job
 * alive for the thread after its caller has timed out.
 */
#include "delivery.hpp"

#include "system_notifications.hpp"

#include <thread>

namespace casement::notification {

struct Delivery::Job {
  Sender sender;
  Notification notification;
  std::mutex mutex;
  std::condition_variable done_signal;
  bool done = false;
  bool abandoned = false;
  Result<void> result;
};

Delivery::Delivery(Deliver deliver, Limits limits) : deliver_(std::move(deliver)), limits_(limits) {}

Result<void> Delivery::send(Sender sender, Notification notification) {
  auto job = std::make_shared<Job>();
  job->sender = std::move(sender);
  job->notification = std::move(notification);
  {
    std::lock_guard lock(mutex_);
    // The job being delivered has already left the queue, so a limit of 8 allows nine unfinished
    // jobs.
    if (queue_.size() >= limits_.queue) {
      return Error{"too many notifications are waiting for the notification server"};
    }
    if (!started_) {
      started_ = true;
      std::thread([this] { run(); }).detach();
    }
    queue_.push_back(job);
  }
  wake_.notify_one();

  std::unique_lock lock(job->mutex);
  // The time spent queued counts too; the predicate catches a job finished before the wait began.
  if (!job->done_signal.wait_for(lock, limits_.wait, [&] { return job->done; })) {
    job->abandoned = true;
    return Error{"the notification server did not answer within " + std::to_string(limits_.wait.count()) + " ms"};
  }
  return job->result;
}

void Delivery::run() {
  for (;;) {
    std::shared_ptr<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return !queue_.empty(); });
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    {
      std::lock_guard lock(job->mutex);
      if (job->abandoned) continue;
    }
    // Runs with no lock held: wait_for must retake the job's mutex to return, so holding it here
    // would defeat the time limit.
    auto result = deliver_(job->sender, job->notification);
    {
      std::lock_guard lock(job->mutex);
      job->result = std::move(result);
      job->done = true;
    }
    job->done_signal.notify_one();
  }
}

Delivery& system_delivery() {
  // Never destroyed: its thread may be inside the system's call at exit.
  static auto* delivery = new Delivery(deliver_to_system, {std::chrono::seconds(5), 8});
  return *delivery;
}

}  // namespace casement::notification
