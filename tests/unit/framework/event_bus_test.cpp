/*
 * Drives the event bus through its public calls alone: handlers listen by event name, write to
 * locals captured by reference, and the tests compare those locals after emitting.
 */
#include <casement/event_bus.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(EventBus, DeliversByNameToEveryListenerUntilUnlistened) {
  casement::EventBus bus;
  std::vector<std::string> seen;
  auto first = bus.listen("a", [&](const casement::Event& e) { seen.push_back("1:" + e.payload); });
  bus.listen("a", [&](const casement::Event& e) { seen.push_back("2:" + e.payload); });
  bus.listen("b", [&](const casement::Event& e) { seen.push_back("b:" + e.payload); });

  EXPECT_TRUE(bus.has_listeners("a"));
  EXPECT_FALSE(bus.has_listeners("c"));
  bus.emit("a", "x");
  bus.unlisten(first);
  bus.emit("a", "y");
  // Names match by exact case, so no handler of "a" records this payload.
  bus.emit("A", "case matters");

  EXPECT_EQ(seen, (std::vector<std::string>{"1:x", "2:x", "2:y"}));
}

TEST(EventBus, HandlersMayUseTheBusThemselves) {
  casement::EventBus bus;
  int nested = 0;
  // Declared before listen() so that the handler can capture it; emit() runs only after the
  // returned id is stored.
  casement::ListenerId self = 0;
  self = bus.listen("outer", [&](const casement::Event&) {
    bus.unlisten(self);
    bus.listen("inner", [&](const casement::Event&) { ++nested; });
    bus.emit("inner", "{}");
  });
  bus.emit("outer", "{}");
  bus.emit("outer", "{}");
  EXPECT_EQ(nested, 1);
}

}  // namespace
