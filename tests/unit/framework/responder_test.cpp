/*
 * Checks that a responder passes on the first answer it gets and drops later ones, also when
 * copies of it race on several threads, and that the answer reaches its callback with its content
 * and key order intact.
 */
#include <casement/command.hpp>

#include "../../../framework/src/core/page_message.hpp"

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
  // Joined before the count is read; the callback also writes to a local of this test.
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
  // This second answer must leave the recorded rejection as it is.
  responder.resolve(nullptr);
  EXPECT_FALSE(ok);
  EXPECT_EQ(value, nlohmann::json("Command x not found"));
}

TEST(Responder, AnOrderedAnswerKeepsItsKeyOrderOnTheWayToThePage) {
  std::string text;
  casement::Responder responder([&](bool, nlohmann::ordered_json answer) {
    text = casement::detail::encode_answer(1, true, answer);
  });
  // A plain JSON object would sort the keys to cc, from, to.
  responder.resolve_ordered(nlohmann::ordered_json::parse(R"([{"to":1,"from":2,"cc":3}])"));
  EXPECT_EQ(text, R"({"id":1,"ok":true,"value":[{"to":1,"from":2,"cc":3}]})");
}

}  // namespace
