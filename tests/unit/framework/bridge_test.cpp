// The application on a fake back end: page calls through the router and the
// gate, events to pages, and how the application ends.

#include "../../../framework/src/core/app_state.hpp"
#include <casement/testing/fake_backend.hpp>
#include "gate_manifest/generated_context.hpp"

#include <casement/app.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace {

using casement::AppHandle;
using casement::CommandCall;
using casement::testing::FakeWorld;
using nlohmann::json;

// An address the capability admits for the window "main"; tests vary its scheme, origin or window
// to get refusals.
constexpr const char* service_page = "https://velto.test/en/account/";

// Builds the JSON text a page would send. The arguments default to an empty object, not null, so
// the "args" member is present in every message built here.
std::string call_text(int id, const std::string& command, json args = json::object()) {
  return json{{"id", id}, {"cmd", command}, {"args", std::move(args)}}.dump();
}

// A plug-in that records what reaches it and when it is told of the exit.
class RecordingPlugin final : public casement::Plugin {
 public:
  // The log belongs to the fixture, so exit entries can still be read after the run.
  RecordingPlugin(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  std::string_view name() const override { return name_; }
  std::string_view page_script() const override { return script_; }
  // "keys" is granted but not taken: its calls are not found.
  std::vector<std::string_view> commands() const override { return {"get", "keys"}; }
  std::vector<casement::PermissionSet> permission_sets() const override { return {{"default", {"get", "keys"}}}; }
  // Returning false leaves the call unanswered and the router replies "not found"; returning true
  // means the plug-in has taken it and the responder carries the answer.
  bool handle(AppHandle&, CommandCall& call) override {
    // The name arrives without its prefix: a page's "plugin:store|get" is just "get" here.
    if (call.name != "get") return false;
    // The page is a variant: a local page is logged as "local", a remote one with its address.
    // std::get is reached only in the remote case, since it throws on the wrong alternative.
    bool local = std::holds_alternative<casement::LocalPage>(call.page);
    log_.push_back(name_ + " " + call.name + " from " + call.window_label + " " +
                   (local ? "local" : std::get<casement::RemotePage>(call.page).url));
    call.responder.resolve(call.args);
    return true;
  }
  void on_exit(AppHandle&) override { log_.push_back(name_ + " exit"); }

 private:
  std::string name_;
  // Members are initialised in declaration order, so name_ has to stay above this line, which
  // reads it. page_script() returns a view into this string, so it must be a member and not a
  // temporary.
  std::string script_ = "/* " + name_ + " page script */";
  std::vector<std::string>& log_;
};

// A plug-in that the capability names and this test does not otherwise need:
// it has a default set and no commands.
class DeclaredPlugin final : public casement::Plugin {
 public:
  explicit DeclaredPlugin(std::string name) : name_(std::move(name)) {}
  std::string_view name() const override { return name_; }
  // The set exists but grants nothing, which is enough for a capability that refers to the
  // plug-in's default set.
  std::vector<casement::PermissionSet> permission_sets() const override { return {{"default", {}}}; }

 private:
  std::string name_;
};

// Runs an application on the fake back end; `scenario` runs on the loop once
// the setup step has built the windows "main" and "other".
class Bridge : public testing::Test {
 protected:
  // Tests register their handlers and plug-ins on `builder` before calling this. The scenario has
  // to end the application itself, usually with app.exit; an error from the context or a window
  // comes back as the result.
  casement::Result<int> run(std::function<void(AppHandle&)> scenario) {
    auto context = gate_manifest::generate_context();
    if (!context) return context.error();
    // Comes after the test's own registrations, so that a RecordingPlugin named "store" is found
    // and no second plug-in of that name is added.
    declare_capability_plugins();
    // The back end fills in `platform`, which lets a scenario drive the fake directly, for example
    // to play a termination signal.
    builder.backend(casement::testing::fake_backend(world, &platform));
    builder.setup([this, scenario](AppHandle& app) -> casement::Result<void> {
      // Both windows show the same admitted page, but the capability names only "main". A refusal
      // in "other" is therefore due to the window and not to the address.
      for (const char* label : {"main", "other"}) {
        auto window = casement::WindowBuilder(app, label, casement::ExternalUrl{service_page})
                          .initialization_script("/* own */", casement::ScriptFrames::main_frame_only)
                          .build();
        if (!window) return window.error();
      }
      // Held weakly on purpose: a shared pointer here would keep the state alive and make the
      // expiry check in Ends fail.
      app_state = casement::detail::AppAccess::shared(app);
      scenario(app);
      return {};
    });
    return builder.run(std::move(context).value());
  }

  // The plug-ins whose sets the real capability grants, where the test has
  // registered none of that name.
  void declare_capability_plugins() {
    auto names = builder.plugin_names();
    // Has to cover the plug-ins the capability names; one added there needs its name here too,
    // unless the test registers it.
    for (const char* name : {"deep-link", "notification", "opener", "process", "shell", "store"}) {
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        builder.plugin(std::make_unique<DeclaredPlugin>(name));
      }
    }
  }

  // Plays a page message from `window`; the answer is the last one recorded.
  void send(const std::string& body, const std::string& url = service_page, const std::string& window = "main") {
    world->page_message(window, url, body);
  }

  // Shared with the back end, so answers and window records stay readable after run() returns.
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  casement::testing::FakePlatform* platform = nullptr;
  casement::Builder builder;
  std::weak_ptr<casement::detail::AppState> app_state;
  std::vector<std::string> log;
};

TEST_F(Bridge, EveryCallIsAnsweredOnceWithTheRoutersWords) {
  // This handler gets the application's own commands, those without a "plugin:" prefix. It takes
  // only "echo", so "get_network_status" passes the gate and ends as not found.
  builder.invoke_handler([](AppHandle&, CommandCall& call) {
    if (call.name != "echo") return false;
    call.responder.resolve(call.args);
    return true;
  });
  auto status = run([&](AppHandle& app) {
    send(call_text(1, "plugin:app|version"));
    send(call_text(2, "plugin:window|set_title", {{"title", "x"}}));
    // "path|join" is let through by the gate and then has no one to take it, so the answer is "not
    // found". The unknown plug-in in the next call is already stopped at the gate, with "not
    // allowed by ACL".
    send(call_text(3, "plugin:path|join"));
    send(call_text(4, "plugin:nothing|x"));
    send(call_text(5, "get_network_status"));
    send(call_text(6, "echo", {{"a", 1}}));
    // Same host and path as the service page, but http instead of https is enough for a refusal.
    send(call_text(7, "echo"), "http://velto.test/en/account/");
    send(call_text(8, "echo"), service_page, "other");
    send(call_text(9, "plugin:app|version"), "casement://localhost/index.html");
    // No id can be read from this text, so its answer carries null. The next message has an id but
    // no command, and its error keeps the 11.
    send("not json");
    send(R"({"id":11})");
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  // The raw strings around PRODUCT_VERSION join with the macro's literal into one JSON text, the
  // version ending up between the quotes.
  std::vector<std::string> expected = {
      R"({"id":1,"ok":true,"value":")" PRODUCT_VERSION R"("})",
      R"({"id":2,"ok":false,"value":"Command plugin:window|set_title not allowed by ACL"})",
      R"({"id":3,"ok":false,"value":"Command plugin:path|join not found"})",
      R"({"id":4,"ok":false,"value":"Command plugin:nothing|x not allowed by ACL"})",
      R"({"id":5,"ok":false,"value":"Command get_network_status not found"})",
      R"({"id":6,"ok":true,"value":{"a":1}})",
      R"({"id":7,"ok":false,"value":"Command echo not allowed by ACL"})",
      R"({"id":8,"ok":false,"value":"Command echo not allowed by ACL"})",
      R"({"id":9,"ok":true,"value":")" PRODUCT_VERSION R"("})",
      R"({"id":null,"ok":false,"value":"malformed message: not JSON"})",
      R"({"id":11,"ok":false,"value":"malformed message: no command"})",
  };
  // Comparing the whole list shows that eleven messages gave eleven answers in the order sent,
  // none missing and none doubled.
  EXPECT_EQ(world->answers, expected);
}

// The gate judges an address only for a document whose engine-computed
// origin is the one the address names: a sandboxed service page ("null")
// and a relay message with another origin get nothing done.
TEST_F(Bridge, ACallerWhoseOriginIsNotItsAddressesIsRefused) {
  struct Case {
    std::string url;
    std::string origin;
    bool admitted;
  };
  // The refused origins differ from the address in one respect at a time: "null", empty, another
  // host, another scheme, another port. about:blank names no origin of its own, so even an
  // otherwise admitted origin does not help it.
  const std::vector<Case> cases = {
      {service_page, "https://velto.test", true},
      {"https://mail.velto.test/inbox", "https://mail.velto.test", true},
      {"casement://localhost/index.html", "casement://localhost", true},
      {service_page, "null", false},
      {service_page, "", false},
      {service_page, "https://other.test", false},
      {service_page, "http://velto.test", false},
      {service_page, "https://velto.test:444", false},
      {"casement://localhost/index.html", "null", false},
      {"about:blank", "https://velto.test", false},
  };
  auto status = run([&](AppHandle& app) {
    // The messages all use id 1; an answer is matched to its case by position alone.
    for (const auto& c : cases) world->page_message("main", c.url, call_text(1, "plugin:app|version"), c.origin);
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  // Stops on a mismatch, because the loop below indexes the answers by case number.
  ASSERT_EQ(world->answers.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    EXPECT_EQ(world->answers[i], cases[i].admitted
                                     ? R"({"id":1,"ok":true,"value":")" PRODUCT_VERSION R"("})"
                                     : R"({"id":1,"ok":false,"value":"Command plugin:app|version not allowed by ACL"})")
        << cases[i].url << " from " << cases[i].origin;
  }
}

TEST_F(Bridge, AnswersFromOtherThreadsComeBackOnTheLoopOnce) {
  builder.invoke_handler([](AppHandle&, CommandCall& call) {
    if (call.name == "twice") {
      // The responder is copied into the thread, and the join ensures that both answers have been
      // given before the handler returns. Only the first counts; the reject after it has no
      // effect.
      std::thread([responder = call.responder]() mutable {
        responder.resolve("first");
        responder.reject("second");
      }).join();
    } else if (call.name == "dropped") {
      // Taken, and the responder let go without an answer.
    } else if (call.name == "throws") {
      // An exception from a handler must not end the loop; it becomes an error answer containing
      // its text.
      throw std::runtime_error("boom");
    } else {
      return false;
    }
    return true;
  });
  auto status = run([&](AppHandle& app) {
    send(call_text(1, "twice"));
    send(call_text(2, "dropped"));
    send(call_text(3, "throws"));
    app.exit(0);  // posted after the answers
  });
  ASSERT_TRUE(status) << status.error().message;
  // The order is 2, 3, 1: the dropped and the throwing call are answered directly on the loop,
  // while the answer from the other thread is posted and arrives only after the scenario has
  // returned.
  std::vector<std::string> expected = {
      R"({"id":2,"ok":false,"value":"Command dropped was not answered"})",
      R"({"id":3,"ok":false,"value":"Command throws failed: boom"})",
      R"({"id":1,"ok":true,"value":"first"})",
  };
  EXPECT_EQ(world->answers, expected);
}

TEST_F(Bridge, PluginsGetTheBareCommandAndTheCallerEstablishedNatively) {
  // Taking the name "store" puts this plug-in in place of the empty one that run() would otherwise
  // declare.
  builder.plugin(std::make_unique<RecordingPlugin>("store", log));
  auto status = run([&](AppHandle& app) {
    send(call_text(1, "plugin:store|get", {{"key", "k"}}), "https://mail.velto.test/inbox");
    send(call_text(2, "plugin:store|get"), "casement://localhost/");
    send(call_text(3, "plugin:store|keys"));
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(world->answers[0], R"({"id":1,"ok":true,"value":{"key":"k"}})");
  // "keys" is granted, so it passes the gate, but handle() returns false for it. It also returns
  // before logging, which is why the log below has only two "get" lines.
  EXPECT_EQ(world->answers[2], R"({"id":3,"ok":false,"value":"Command plugin:store|keys not found"})");
  std::vector<std::string> expected = {"store get from main https://mail.velto.test/inbox",
                                       "store get from main local", "store exit"};
  EXPECT_EQ(log, expected);
}

TEST_F(Bridge, WindowCommandsActOnTheCallersWindowOnly) {
  auto status = run([&](AppHandle& app) {
    send(call_text(1, "plugin:window|hide"));
    send(call_text(2, "plugin:window|unminimize"));
    // The message has no field for a target window; the command applies to the window it came
    // from. This one comes from "other" and is refused.
    send(call_text(3, "plugin:window|set_focus"), service_page, "other");
    send(call_text(4, "plugin:window|close"));
    EXPECT_EQ(world->windows.at("main")->actions, (std::vector<std::string>{"hide", "unminimize", "close"}));
    EXPECT_TRUE(world->windows.at("other")->actions.empty()) << "refused: the capability names only \"main\"";
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
}

TEST_F(Bridge, EventsReachPageListenersDecodedAndNativeListenersAsText) {
  std::vector<std::string> native;
  std::vector<std::string> main_page;
  std::vector<std::string> other_window;
  auto status = run([&](AppHandle& app) {
    auto native_id = app.listen("ping", [&](const casement::Event& e) { native.push_back(e.payload); });
    // A listener on a window gets the events sent to that window as well as those sent to all.
    app.get_window("other")->listen("ping", [&](const casement::Event& e) { other_window.push_back(e.payload); });
    send(call_text(1, "plugin:event|listen", {{"event", "ping"}}));
    send(call_text(2, "plugin:event|listen", {{"event", "ping"}}), service_page, "other");
    ASSERT_EQ(world->answers.size(), 2u);
    // The page's listener id is known only from the answer to its listen call; the deliveries
    // compared below must carry it.
    auto listener = json::parse(world->answers[0])["value"].get<casement::ListenerId>();

    app.emit("ping", R"({"n":1})");
    // Goes to "other" alone, so n = 2 is absent from both the application's listener and the main
    // page.
    app.emit_to("other", "ping", R"({"n":2})");
    // An emit from a page reaches native listeners too, so n = 3 shows up in all three lists. The
    // emit_to after it names "main" and reaches only that window's page.
    send(call_text(3, "plugin:event|emit", {{"event", "ping"}, {"payload", {{"n", 3}}}}));
    send(call_text(4, "plugin:event|emit_to", {{"target", "main"}, {"event", "ping"}, {"payload", "four"}}));
    // A page cannot remove a native listener, nor another window's.
    send(call_text(5, "plugin:event|unlisten", {{"event", "ping"}, {"eventId", native_id}}));
    send(call_text(6, "plugin:event|listen", {{"event", "bad name"}}));

    // The main window's document goes; its page listeners go with it.
    world->windows.at("main")->spec.on_document_gone();
    // Sent after the document has gone: the native lists end with n = 5, while the main page's
    // list stops at "four".
    app.emit("ping", R"({"n":5})");

    main_page = world->windows.at("main")->to_page;
    auto event = [&](int n) {
      return json{{"event", "ping"}, {"id", listener}, {"payload", {{"n", n}}}}.dump();
    };
    EXPECT_EQ(main_page, (std::vector<std::string>{event(1), event(3),
                                                   json{{"event", "ping"}, {"id", listener}, {"payload", "four"}}.dump()}));
    EXPECT_EQ(world->answers[1], R"({"id":2,"ok":false,"value":"Command plugin:event|listen not allowed by ACL"})");
    // The listen call from "other" was refused, so nothing is delivered to that page, although the
    // native listener on the same window got its events.
    EXPECT_TRUE(world->windows.at("other")->to_page.empty());
    EXPECT_EQ(world->answers[5],
              R"({"id":6,"ok":false,"value":"invalid args `event` for command `listen`: event names hold only letters, digits, \"-\", \"/\", \":\" and \"_\""})");
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  // Native listeners get the payload as the JSON text that was sent, whereas the page gets it as a
  // value inside the event object.
  EXPECT_EQ(native, (std::vector<std::string>{R"({"n":1})", R"({"n":3})", R"({"n":5})"}));
  EXPECT_EQ(other_window, (std::vector<std::string>{R"({"n":1})", R"({"n":2})", R"({"n":3})", R"({"n":5})"}));
}

TEST_F(Bridge, PageApiComesFirstThenPluginScriptsInOrderThenTheWindowsOwn) {
  builder.plugin(std::make_unique<RecordingPlugin>("first", log));
  builder.plugin(std::make_unique<RecordingPlugin>("second", log));
  std::vector<std::string> scripts;
  auto status = run([&](AppHandle& app) {
    for (const auto& script : world->windows.at("main")->spec.scripts) {
      EXPECT_EQ(script.frames, casement::ScriptFrames::main_frame_only);
      // Cut to 40 characters to keep failure output short; the plug-in scripts and the window's
      // own are shorter and stay whole.
      scripts.push_back(script.source.substr(0, 40));
    }
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  // One page API, two plug-in scripts and the window's own make four, so the plug-ins declared
  // only for the capability must add none.
  ASSERT_EQ(scripts.size(), 4u);
  EXPECT_NE(scripts[0].find("page API"), std::string::npos) << scripts[0];
  EXPECT_EQ(scripts[1], "/* first page script */");
  EXPECT_EQ(scripts[2], "/* second page script */");
  EXPECT_EQ(scripts[3], "/* own */");
}

struct Ending {
  const char* name;
  // Ends the application in its own way, through the handle or through the fake platform.
  std::function<void(AppHandle&, casement::testing::FakePlatform&)> end;
  int status;
};

void PrintTo(const Ending& row, std::ostream* out) { *out << row.name; }

// Bridge is already a testing::Test, so only the parameter interface is added.
class Ends : public Bridge, public testing::WithParamInterface<Ending> {};

TEST_P(Ends, RunsEveryExitHookOnTheLoopAndGivesTheStatusBack) {
  builder.plugin(std::make_unique<RecordingPlugin>("a", log));
  builder.plugin(std::make_unique<RecordingPlugin>("b", log));
  // `platform` is dereferenced inside the scenario because it is still null before the run has
  // made the back end.
  auto status = run([&](AppHandle& app) { GetParam().end(app, *platform); });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(status.value(), GetParam().status);
  // One entry for each plug-in, in order of registration, so a second exit request must not run
  // the hooks again.
  EXPECT_EQ(log, (std::vector<std::string>{"a exit", "b exit"}));
  // In the last row a listener registered with the application captures a handle to it. The state
  // must be released even so, which fails if that listener is kept after the run.
  EXPECT_TRUE(app_state.expired()) << "the application state outlives the run";
}

INSTANTIATE_TEST_SUITE_P(
    Table, Ends,
    testing::Values(Ending{"exit_on_the_loop", [](AppHandle& app, auto&) { app.exit(3); }, 3},
                    Ending{"exit_from_another_thread",
                           [](AppHandle& app, auto&) { std::thread([app]() mutable { app.exit(4); }).join(); }, 4},
                    Ending{"twice_first_wins",
                           [](AppHandle& app, auto&) {
                             // The first request sets the status: the run gives back 5, and the
                             // later 6 is ignored.
                             app.exit(5);
                             app.exit(6);
                           },
                           5},
                    Ending{"termination_signal", [](AppHandle&, auto& platform) { platform.terminate(); }, 0},
                    Ending{"page_process_exit_through_a_listener",
                           [](AppHandle& app, auto&) {
                             // Here exit is called from within the delivery of an event, so the
                             // application is asked to end while it is still calling its
                             // listeners.
                             app.listen("quit", [app](const casement::Event&) mutable { app.exit(7); });
                             app.emit("quit", "null");
                           },
                           7}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(Bridge, AFailingSetupStepIsReturnedAfterTheExitHooks) {
  builder.plugin(std::make_unique<RecordingPlugin>("a", log));
  auto context = gate_manifest::generate_context();
  ASSERT_TRUE(context);
  declare_capability_plugins();
  // Sets the builder up by hand instead of through run(), whose setup step would build the windows
  // and succeed.
  builder.backend(casement::testing::fake_backend(world));
  builder.setup([](AppHandle&) -> casement::Result<void> { return casement::Error{"tray made to fail"}; });
  auto status = builder.run(std::move(context).value());
  ASSERT_FALSE(status);
  EXPECT_EQ(status.error().message, "Failed to setup app: error encountered during setup hook: tray made to fail");
  // The exit hook runs although setup failed, so a plug-in can rely on it for cleaning up in this
  // case too.
  EXPECT_EQ(log, (std::vector<std::string>{"a exit"}));
}

}  // namespace
