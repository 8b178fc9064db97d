#include "notification/delivery.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <vector>

namespace casement::notification {
namespace {

using namespace std::chrono_literals;

// A system that answers when the test lets it, and records what it showed.
struct System {
  std::mutex mutex;
  std::condition_variable changed;
  bool hung = false;
  int entered = 0;
  std::vector<std::string> shown;
  std::string refusal;

  Result<void> deliver(const std::string& app_name, const Notification& notification) {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    changed.wait(lock, [&] { return !hung; });
    if (!refusal.empty()) return Error{refusal};
    shown.push_back(app_name + "|" + notification.title + "|" + notification.body);
    return {};
  }
  void set(bool is_hung, std::string refused = {}) {
    {
      std::lock_guard lock(mutex);
      hung = is_hung;
      refusal = std::move(refused);
    }
    changed.notify_all();
  }
  void wait_entered(int count) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return entered >= count; });
  }
  std::vector<std::string> seen() {
    std::lock_guard lock(mutex);
    return shown;
  }
};

// Each Delivery's thread lives as long as the process; so do they and their systems.
struct Fixture {
  System* system = new System;
  Delivery* delivery;
  explicit Fixture(std::chrono::milliseconds wait, std::size_t queue = 4)
      : delivery(new Delivery([s = system](const Sender& a, const Notification& n) { return s->deliver(a.app_name, n); },
                              {wait, queue})) {}
  std::future<Result<void>> send_later(std::string title) {
    return std::async(std::launch::async, [this, title] { return delivery->send({"app", ""}, {title, ""}); });
  }
};

TEST(Delivery, PassesTitleBodyAndNameAndTheSystemsRefusal) {
  Fixture f(10s);
  ASSERT_TRUE(f.delivery->send({"Velto Desktop", ""}, {"Hello", ""}));
  EXPECT_EQ(std::vector<std::string>{"Velto Desktop|Hello|"}, f.system->seen());

  f.system->set(false, "no server");
  auto refused = f.delivery->send({"Velto Desktop", ""}, {"t", "b"});
  ASSERT_FALSE(refused);
  EXPECT_EQ("no server", refused.error().message);
}

TEST(Delivery, AHungSystemCostsTheCallerTheBoundThenAnErrorAndWaitingOnesAreDropped) {
  Fixture f(100ms, 2);
  f.system->set(true);
  auto first = f.send_later("first");
  f.system->wait_entered(1);  // with the system, which hangs
  auto timed_out = first.get();
  ASSERT_FALSE(timed_out);
  EXPECT_EQ("the notification server did not answer within 100 ms", timed_out.error().message);

  EXPECT_FALSE(f.delivery->send({"app", ""}, {"second", ""}));  // waits behind it, then gives up

  f.system->set(false);
  ASSERT_TRUE(f.delivery->send({"app", ""}, {"third", ""}));
  // The first was with the system already; the second's caller had given up before its turn.
  EXPECT_EQ((std::vector<std::string>{"app|first|", "app|third|"}), f.system->seen());
}

TEST(Delivery, AFullQueueIsRefusedAtOnce) {
  Fixture f(10s, 1);
  f.system->set(true);
  auto taken = f.send_later("taken");
  f.system->wait_entered(1);
  // One place left in the queue, two callers: one waits, the other is refused.
  auto one = f.send_later("one");
  auto other = f.send_later("other");
  std::future<Result<void>>* first_back = nullptr;
  while (!first_back) {
    for (auto* call : {&one, &other}) {
      if (!first_back && call->wait_for(10ms) == std::future_status::ready) first_back = call;
    }
  }
  auto refused = first_back->get();
  ASSERT_FALSE(refused);
  EXPECT_EQ("too many notifications are waiting for the notification server", refused.error().message);
  auto& waiting = first_back == &one ? other : one;
  f.system->set(false);
  EXPECT_TRUE(waiting.get());
  EXPECT_TRUE(taken.get());
  EXPECT_EQ(2u, f.system->seen().size());
}

}  // namespace
}  // namespace casement::notification
