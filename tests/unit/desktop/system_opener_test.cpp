#include "opener/system_opener.hpp"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace casement::opener {
namespace {

// A scheme that no handler on any machine takes: GIO answers with an error.
constexpr const char* unhandled = "x-velto-no-handler:anything";

// What a launch was told, and how often.
struct Outcome {
  int calls = 0;
  std::optional<std::string> error;

  std::function<void(Result<void>)> recorder() {
    return [this](Result<void> result) {
      ++calls;
      error = result ? std::nullopt : std::optional<std::string>(result.error().message);
    };
  }
};

// Runs the thread's main context, where GIO answers, until `outcome` has
// been told, then what else is due; gives up after a generous bound
// instead of hanging.
bool run_until_told(const Outcome& outcome) {
  bool gave_up = false;
  guint guard = g_timeout_add_seconds(60, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &gave_up);
  while (outcome.calls == 0 && !gave_up) g_main_context_iteration(nullptr, TRUE);
  if (gave_up) return false;
  g_source_remove(guard);
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  return true;
}

TEST(SystemOpener, TheSystemsAnswerReachesTheLaunchOnce) {
  Outcome outcome;
  launch_default_handler(unhandled, outcome.recorder());
  ASSERT_TRUE(run_until_told(outcome)) << "GIO never answered the launch";
  EXPECT_EQ(1, outcome.calls);
  ASSERT_TRUE(outcome.error);
  EXPECT_FALSE(outcome.error->empty());

  end_launches();  // nothing waits any more
  EXPECT_EQ(1, outcome.calls);
}

// The run ends before GIO answers (its loop may never run again): the launch
// is told at once, and GIO's answer, when it still comes, changes nothing.
TEST(SystemOpener, ALaunchEndedWithTheRunIsToldOnceAndTheLateAnswerIsIgnored) {
  Outcome ended;
  launch_default_handler(unhandled, ended.recorder());
  end_launches();
  EXPECT_EQ(1, ended.calls);
  EXPECT_EQ("the application ended before the system's handler answered", ended.error.value_or(""));

  // The loop runs again (a later run in the same process): GIO answers the
  // ended launch, then this one.
  Outcome later;
  launch_default_handler(unhandled, later.recorder());
  ASSERT_TRUE(run_until_told(later)) << "GIO never answered the launch";
  EXPECT_EQ(1, later.calls);
  EXPECT_EQ(1, ended.calls);
  EXPECT_EQ("the application ended before the system's handler answered", ended.error.value_or(""));
  end_launches();
}

}  // namespace
}  // namespace casement::opener
