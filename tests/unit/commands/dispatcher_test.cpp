/*
 * Checks which command names the dispatcher takes and how a taken call is answered. make_call
 * wires a call's responder to a future, so a test can hand over the call, wait, and then look at
 * the result, the value and the thread that answered. A refused name is seen from the false return
 * alone.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace {

using nlohmann::json;
using namespace std::chrono_literals;

struct Answer {
  bool ok = false;
  json value;
  std::thread::id thread;
};

// A call whose answer arrives in the returned future.
struct PendingCall {
  casement::CommandCall call;
  std::future<Answer> answer;
};

PendingCall make_call(std::string name, json args) {
  // A promise cannot be copied, but a lambda holding a shared pointer to it can. The lambda's
  // share also keeps the promise alive until the responder is gone.
  auto promise = std::make_shared<std::promise<Answer>>();
  auto answer = promise->get_future();
  casement::Responder responder([promise](bool ok, json value) {
    // A second set_value on the same promise throws std::future_error, so answering twice is an
    // error. The thread id is taken here because this runs on the thread that answers.
    promise->set_value(Answer{ok, std::move(value), std::this_thread::get_id()});
  });
  return {casement::CommandCall{std::move(name), std::move(args), "main", casement::LocalPage{}, responder},
          std::move(answer)};
}

// The commands below never touch the application.
const casement::AppHandle no_app(nullptr);

// Names must match exactly: a different case, one letter more or less, a trailing space, or the
// name of a plugin command all leave the call untaken.
class NotACommand : public testing::TestWithParam<const char*> {};

TEST_P(NotACommand, IsNotTaken) {
  auto pending = make_call(GetParam(), json::object());
  EXPECT_FALSE(velto::dispatch_command(no_app, pending.call));
}

INSTANTIATE_TEST_SUITE_P(Names, NotACommand,
                         testing::Values("Get_network_status", "GET_NETWORK_STATUS", "get_network_statuss",
                                         "get_network_statu", "open_external_url ", "", "getNetworkStatus",
                                         "plugin:opener|open_url"));

struct TakenCase {
  const char* name;
  const char* command;
  const char* args;
  bool ok;
  const char* answer;  // JSON
};

class TakenCall : public testing::TestWithParam<TakenCase> {};

TEST_P(TakenCall, IsAnsweredOnceFromAWorker) {
  const auto& row = GetParam();
  auto pending = make_call(row.command, json::parse(row.args));
  // Fatal, because an untaken call gets no answer and the wait below would run its full time.
  ASSERT_TRUE(velto::dispatch_command(no_app, pending.call));
  // Limits the wait: get() alone would hang the test run if the answer never came.
  ASSERT_EQ(pending.answer.wait_for(30s), std::future_status::ready);
  auto answer = pending.answer.get();
  EXPECT_EQ(answer.ok, row.ok);
  EXPECT_EQ(answer.value, json::parse(row.answer));
  EXPECT_NE(answer.thread, std::this_thread::get_id());
}

// An error answer is a JSON string, so its quotes stand inside the raw literals, and neighbouring
// literals join into one text. The failing rows end while reading arguments, before the command
// does its work.
INSTANTIATE_TEST_SUITE_P(
    Commands, TakenCall,
    testing::Values(
        TakenCase{"network_status", "get_network_status", "{}", true, "true"},
        TakenCase{"network_status_ignores_args", "get_network_status", R"({"x":1,"url":null})", true, "true"},
        TakenCase{"network_status_args_not_an_object", "get_network_status", "[1]", true, "true"},
        TakenCase{"open_without_url", "open_external_url", "{}", false,
                  R"("invalid args `url` for command `open_external_url`: )"
                  R"(command open_external_url missing required key url")"},
        TakenCase{"open_number_url", "open_external_url", R"({"url":5})", false,
                  R"("invalid args `url` for command `open_external_url`: invalid type: integer `5`, expected a string")"},
        TakenCase{"notification_number_thread", "show_notification", R"({"title":"t","body":"b","threadId":42})",
                  false,
                  R"("invalid args `threadId` for command `show_notification`: )"
                  R"(invalid type: integer `42`, expected a string")"},
        TakenCase{"delete_without_id", "delete_offline_draft", "{}", false,
                  R"("invalid args `id` for command `delete_offline_draft`: )"
                  R"(command delete_offline_draft missing required key id")"}),
    [](const auto& row) { return std::string(row.param.name); });

// The framework hands the application with every call: there is no time
// before the handler knows it.
TEST(CommandDispatcher, TheHandlerDispatchesWithTheApplicationOfTheCall) {
  auto handler = velto::command_handler();
  casement::AppHandle app = no_app;
  auto other = make_call("not_a_command", json::object());
  EXPECT_FALSE(handler(app, other.call));
  auto known = make_call("get_network_status", json::object());
  ASSERT_TRUE(handler(app, known.call));
  // get() blocks until the worker has answered.
  EXPECT_EQ(known.answer.get().value, json(true));
}

}  // namespace
