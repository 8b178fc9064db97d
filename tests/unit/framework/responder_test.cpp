#include <casement/command.hpp>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(Responder, AnswersExactlyOnceEvenWhenRacedFromManyThreads) {
  std::atomic<int> answers = 0;
  casement::Responder responder([&](bool, nlohmann::json) { ++answers; });
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([responder, i]() mutable {
      if (i % 2) {
        responder.resolve(i);
      } else {
        responder.reject("no");
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(answers, 1);
}

TEST(Responder, RejectionCarriesTheTextAsAJsonString) {
  bool ok = true;
  nlohmann::json value;
  casement::Responder responder([&](bool answered_ok, nlohmann::json answer) {
    ok = answered_ok;
    value = std::move(answer);
  });
  responder.reject("Command x not found");
  responder.resolve(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, nlohmann::json("Command x not found"));
}

}  // namespace
