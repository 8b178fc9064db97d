// A plug-in the framework has never heard of: it brings its own commands and
// permission sets through the plug-in interface alone, pages call it through
// the gate, other code finds it by type, and the end of a run waits for its
// calls before its exit hook.

#include <casement/testing/fake_backend.hpp>

#include <casement/app.hpp>
#include <casement/command_table.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using casement::AppHandle;
using casement::CommandCall;
using casement::testing::FakeWorld;
using nlohmann::json;

// What the plug-in and the test record, in order, from any thread.
struct Log {
  // Locked because the worker of the slow command writes here while the run's own thread may do
  // the same.
  void add(std::string line) {
    std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
  }
  // Returns a copy taken under the lock, so the caller compares a list that no thread can still
  // change.
  std::vector<std::string> all() {
    std::lock_guard lock(mutex);
    return lines;
  }
  std::mutex mutex;
  std::vector<std::string> lines;
};

// A gate that a worker thread waits at until the test opens it.
struct Latch {
  // The flag is set under the mutex so that a waiter cannot see it false and then miss the
  // notification before it sleeps. It is not reset, so a later wait returns at once.
  void open() {
    std::lock_guard lock(mutex);
    opened = true;
    changed.notify_all();
  }
  // The predicate covers both a spurious wake-up and a latch that was opened before the worker got
  // here.
  void wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return opened; });
  }
  std::mutex mutex;
  std::condition_variable changed;
  bool opened = false;
};

// Names, dispatch and handlers come from the one table at the bottom, so a command added there is
// listed and callable together. Being callable by a page still takes a grant: the default set
// leaves out alerts, which the permission tests rely on.
class WeatherPlugin final : public casement::Plugin {
 public:
  // Keeps references, so the log and the latch must outlive the last call and the exit hook.
  WeatherPlugin(Log& log, Latch& latch) : log_(log), latch_(latch) {}

  std::string_view name() const override { return "weather"; }
  std::vector<std::string_view> commands() const override { return casement::command_names(table); }
  // The sets hold bare command names; a capability refers to this one as "weather:default".
  std::vector<casement::PermissionSet> permission_sets() const override {
    return {{"default", {"forecast", "radar", "slow"}}};
  }

  // Returns whether the table had a handler for the call. The plug-in passes itself along because
  // the handlers are static functions.
  bool handle(AppHandle&, CommandCall& call) override { return casement::dispatch(table, *this, call); }

  void on_exit(AppHandle&) override { log_.add("weather exit"); }

 private:
  using Command = void (*)(WeatherPlugin&, CommandCall&);

  // Without a city the answer is "sun in " and nothing after it, since value() falls back to the
  // empty text.
  static void forecast(WeatherPlugin&, CommandCall& call) { call.responder.resolve("sun in " + call.args.value("city", "")); }
  static void radar(WeatherPlugin&, CommandCall& call) { call.responder.resolve("radar"); }
  static void alerts(WeatherPlugin&, CommandCall& call) { call.responder.resolve("alerts"); }
  // Answered from a worker once the test opens the latch.
  static void slow(WeatherPlugin& self, CommandCall& call) {
    // The responder is copied into the thread because the call is just a reference that need not
    // outlive this function. Nothing joins the detached thread; the plug-in stays usable for it
    // because the end of the run waits for the open answer.
    std::thread([&self, responder = call.responder]() mutable {
      self.latch_.wait();
      // Logged before the answer goes out. Once the call is answered the run may go on to its exit
      // hook, and a line written afterwards could land behind "weather exit" or touch a plug-in
      // that is gone.
      self.log_.add("slow answered");
      responder.resolve("late");
    }).detach();
  }

  static constexpr std::array<casement::NamedCommand<Command>, 4> table = {{
      {"forecast", forecast},
      {"radar", radar},
      {"alerts", alerts},
      {"slow", slow},
  }};

  Log& log_;
  Latch& latch_;
};

// Not registered by any test here; it exists as a type to look up in vain.
class OtherPlugin final : public casement::Plugin {
 public:
  std::string_view name() const override { return "other"; }
};

// The capability listed here, "test", is the identifier that capability_with gives its text.
constexpr const char* manifest = R"({
  "product_name": "Plug-in test", "version": "1.0.0", "identifier": "org.example.plugintest",
  "build": {"frontend_dist": "dist"},
  "app": {"with_global_page_api": true, "security": {"capabilities": ["test"]}},
  "package": {"name": "Plug-in test", "version": "1.0.0", "package_name": "plugin-test"}
})";

// The JSON library reads a braced list of pairs that start with a string as an object, and
// {"main"} as an array of one.
std::string capability_with(const std::vector<std::string>& permissions) {
  json capability = {{"identifier", "test"}, {"windows", {"main"}}, {"local", true}, {"permissions", permissions}};
  return capability.dump();
}

casement::Context context_with(const std::vector<std::string>& permissions) {
  std::string capability = capability_with(permissions);
  casement::NamedText capabilities[] = {{"capability.json", capability}};
  auto built = casement::build_context({"manifest.json", manifest}, capabilities, {});
  // An ASSERT cannot stand in a function that returns a value, so a failed build is recorded here
  // and the caller gets an empty context to go on with.
  EXPECT_TRUE(built) << built.error().message;
  return built ? std::move(built).value() : casement::Context{};
}

// The JSON library sorts object keys, so the text reads args, cmd, id, whatever order they are
// given in here.
std::string call_text(int id, const std::string& command, json args = json::object()) {
  return json{{"id", id}, {"cmd", command}, {"args", std::move(args)}}.dump();
}

class ForeignPlugin : public testing::Test {
 protected:
  // Runs the application with the plug-in on the fake backend and plays the scenario during setup.
  // The window comes first because send speaks as "main". Each scenario asks for the exit itself,
  // and the result is that of the whole run.
  casement::Result<int> run(const std::vector<std::string>& permissions, std::function<void(AppHandle&)> scenario) {
    builder.plugin(std::make_unique<WeatherPlugin>(log, latch));
    builder.backend(casement::testing::fake_backend(world));
    // The scenario is captured by value, so the setup function does not depend on the parameter
    // staying alive.
    builder.setup([scenario](AppHandle& app) -> casement::Result<void> {
      auto window = casement::WindowBuilder(app, "main", casement::LocalAsset{"/index.html"}).build();
      if (!window) return window.error();
      scenario(app);
      return {};
    });
    return builder.run(context_with(permissions));
  }

  // The address is a local page, which the capability covers through its "local" flag.
  void send(const std::string& body) { world->page_message("main", "casement://localhost/index.html", body); }

  // Shared with the backend, so the answers can still be read after the run has ended.
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  casement::Builder builder;
  Log log;
  Latch latch;
};

// The table's one lookup: a name it holds with a handler is taken and run;
// one named without a handler (grantable, not provided), an unknown one and
// one in other case are not taken.
TEST(CommandTable, DispatchTakesOnlyCommandsWithAHandler) {
  using Handler = void (*)(std::vector<std::string>&, CommandCall&);
  static constexpr std::array<casement::NamedCommand<Handler>, 2> table = {{
      {"count", [](std::vector<std::string>& ran, CommandCall& call) { ran.push_back(call.name); }},
      {"named_only", nullptr},
  }};
  std::vector<std::string> ran;
  std::vector<bool> taken;
  for (const char* name : {"count", "named_only", "missing", "COUNT", ""}) {
    // The responder does nothing, since the test looks at what dispatch returns and at which
    // handler ran.
    CommandCall call{name, {}, "main", {}, casement::Responder([](bool, nlohmann::ordered_json) {})};
    taken.push_back(casement::dispatch(table, ran, call));
  }
  EXPECT_EQ(taken, (std::vector<bool>{true, false, false, false, false}));
  EXPECT_EQ(ran, std::vector<std::string>{"count"});
}

TEST_F(ForeignPlugin, ItsOwnSetsDecideWhatPagesMayCall) {
  // The deny entry wins over the default set that grants radar, so call 2 is refused although the
  // set names it.
  auto status = run({"core:default", "weather:default", "weather:deny-radar"}, [&](AppHandle& app) {
    send(call_text(1, "plugin:weather|forecast", {{"city", "Oslo"}}));
    send(call_text(2, "plugin:weather|radar"));   // in the default set, denied one by one
    send(call_text(3, "plugin:weather|alerts"));  // a command of its table that no set grants
    send(call_text(4, "plugin:weather|hail"));    // no such command
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  // The unknown hail gets the same refusal as the ungranted alerts, so the answer does not tell a
  // page which commands exist.
  EXPECT_EQ(world->answers,
            (std::vector<std::string>{
                R"({"id":1,"ok":true,"value":"sun in Oslo"})",
                R"({"id":2,"ok":false,"value":"Command plugin:weather|radar not allowed by ACL"})",
                R"({"id":3,"ok":false,"value":"Command plugin:weather|alerts not allowed by ACL"})",
                R"({"id":4,"ok":false,"value":"Command plugin:weather|hail not allowed by ACL"})"}));
}

TEST_F(ForeignPlugin, AllowSetsOfItsCommandsComeFromTheSameTable) {
  // The plug-in declares no set called allow-alerts; it follows from the command's name in the
  // table. The default set is not granted here, which is why forecast is refused.
  auto status = run({"weather:allow-alerts"}, [&](AppHandle& app) {
    send(call_text(1, "plugin:weather|alerts"));
    send(call_text(2, "plugin:weather|forecast"));
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(world->answers, (std::vector<std::string>{
                                R"({"id":1,"ok":true,"value":"alerts"})",
                                R"({"id":2,"ok":false,"value":"Command plugin:weather|forecast not allowed by ACL"})"}));
}

TEST_F(ForeignPlugin, IsFoundByItsTypeAndOnlyByIt) {
  // Both flags start as the opposite of what is expected, so the test fails if the scenario does
  // not run.
  bool found = false;
  bool other_found = true;
  auto status = run({"weather:default"}, [&](AppHandle& app) {
    found = app.plugin<WeatherPlugin>() != nullptr;
    other_found = app.plugin<OtherPlugin>() != nullptr;
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_TRUE(found);
  EXPECT_FALSE(other_found);
}

TEST_F(ForeignPlugin, PermissionsThatNoRegisteredPluginDefinesStopTheRun) {
  // One name has a known plug-in but an unknown permission, the other an unknown plug-in; both
  // must give the same kind of error.
  for (const char* permission : {"weather:storm", "x:y"}) {
    casement::Builder fresh;
    fresh.plugin(std::make_unique<WeatherPlugin>(log, latch));
    fresh.backend(casement::testing::fake_backend(world));
    auto status = fresh.run(context_with({"weather:default", permission}));
    ASSERT_FALSE(status) << permission;
    // "test" is the capability's identifier, and the index counts from zero, so permissions[1] is
    // the entry after the valid "weather:default".
    EXPECT_EQ(status.error().message, std::string("error while running the application: test: permissions[1]: "
                                                  "unknown permission \"") +
                                          permission + "\"");
  }
}

// The end of a run refuses new calls, lets the one under way answer, and
// only then runs the exit hook.
TEST_F(ForeignPlugin, TheEndWaitsForCallsUnderWayAndRefusesNewOnes) {
  // The order of the steps carries the test. Call 1 is held at the latch when the exit is asked
  // for, call 2 arrives after that, and the latch opens last, so call 1 cannot finish early.
  auto status = run({"weather:default"}, [&](AppHandle& app) {
    send(call_text(1, "plugin:weather|slow"));
    app.exit(0);
    send(call_text(2, "plugin:weather|forecast"));
    log.add("exit asked");
    latch.open();
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(log.all(), (std::vector<std::string>{"exit asked", "slow answered", "weather exit"}));
  // Answers stand in the order they were given: call 2 is refused at once, while call 1 is
  // answered after the latch opens.
  EXPECT_EQ(world->answers,
            (std::vector<std::string>{
                R"({"id":2,"ok":false,"value":"Command plugin:weather|forecast refused: the application is exiting"})",
                R"({"id":1,"ok":true,"value":"late"})"}));
}

}  // namespace
