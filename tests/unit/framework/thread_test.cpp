/*
 * Checks that work given to run_on_thread runs on another thread with at least the stack asked
 * for, and that a thread which cannot be made gives an error and leaves the work undone.
 */
#include <casement/thread.hpp>

#include <gtest/gtest.h>

#include <pthread.h>

#include <limits>
#include <thread>

namespace {

TEST(RunOnThread, RunsTheWorkOnAThreadWithTheRequestedStackAndWaits) {
  constexpr std::size_t eight_mib = 0x800000;
  std::size_t stack_size = 0;
  std::thread::id worker;
  auto result = casement::run_on_thread(eight_mib, [&] {
    pthread_attr_t attributes;
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack_size);
    pthread_attr_destroy(&attributes);
    worker = std::this_thread::get_id();
  });
  // The locals written by the worker can be read here because the call has waited for it.
  ASSERT_TRUE(result.ok());
  EXPECT_GE(stack_size, eight_mib);
  EXPECT_NE(worker, std::this_thread::get_id());
}

TEST(RunOnThread, ReportsTheSystemErrorWhenNoThreadCanBeMade) {
  bool ran = false;
  // Half the range of size_t is more than a process can map, so creating the thread must fail.
  auto result = casement::run_on_thread(std::numeric_limits<std::size_t>::max() / 2, [&] { ran = true; });
  ASSERT_FALSE(result.ok());
  EXPECT_FALSE(result.error().message.empty());
  EXPECT_FALSE(ran);
}

}  // namespace
