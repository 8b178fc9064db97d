// The shell's tray on a fake back end that keeps what the framework asks it
// to show: the icon and menu it gets, and what its tray and menu events do
// to the main window. (The real tray host can send only clicks; the fake
// also sends presses, double clicks and pointer movement.)

#include <casement/testing/fake_backend.hpp>
#include "lib/main_window.hpp"
#include "lib/run.hpp"
#include "lib/tray.hpp"
#include "velto/generated_context.hpp"

#include <casement/app.hpp>
#include <casement/image.hpp>
#include <casement/url/url.hpp>

#include <gtest/gtest.h>

#include <optional>

namespace {

using casement::testing::FakePlatform;
using casement::testing::FakeWorld;
using Actions = std::vector<std::string>;

// The fake back end, with a tray that hands its description to the test.
class TrayPlatform final : public casement::detail::Platform {
 public:
  // The tray description goes into an optional owned by the test, so it can still be read once
  // this platform is gone.
  TrayPlatform(std::shared_ptr<FakeWorld> world, std::optional<casement::detail::TraySpec>& tray)
      : inner_(std::move(world)), tray_(tray) {}
  // Apart from create_tray, the overrides forward unchanged to the inner fake, which keeps the
  // loop and the windows recorded in the shared FakeWorld.
  casement::Result<void> run(casement::detail::PlatformHooks hooks) override { return inner_.run(std::move(hooks)); }
  void quit() override { inner_.quit(); }
  void post(std::function<void()> work) override { inner_.post(std::move(work)); }
  bool on_loop_thread() const override { return inner_.on_loop_thread(); }
  casement::Result<std::unique_ptr<casement::detail::NativeWindow>> create_window(
      casement::detail::WindowSpec spec) override {
    return inner_.create_window(std::move(spec));
  }
  std::string local_url(std::string_view path) const override { return inner_.local_url(path); }
  casement::Result<std::unique_ptr<casement::detail::NativeTray>> create_tray(
      casement::detail::TraySpec spec) override {
    // The stored description includes the on_event and on_menu callbacks. Tests call these
    // directly to play what a real tray host would send; the returned tray object is only a
    // placeholder.
    tray_ = std::move(spec);
    return std::make_unique<casement::detail::NativeTray>();
  }

 private:
  FakePlatform inner_;
  std::optional<casement::detail::TraySpec>& tray_;
};

class ShellTray : public testing::Test {
 protected:
  // Builds the main window and the tray, then runs `scenario` on the loop.
  casement::Result<int> run(std::function<void(casement::AppHandle&)> scenario) {
    // Capturing `this` requires the fixture to outlive the run, which it does because run()
    // returns only when the builder is done.
    builder.backend([this](const casement::Context&) -> std::unique_ptr<casement::detail::Platform> {
      return std::make_unique<TrayPlatform>(world, tray);
    });
    builder.setup([scenario](casement::AppHandle& app) -> casement::Result<void> {
      auto start = casement::url::Url::parse("https://velto.test/en/login");
      // The window comes before the tray because the tray's events act on it. An early return on
      // an error skips the scenario, so the test sees a failed status and not just empty
      // recordings.
      if (auto window = velto::create_main_window(app, start.value()); !window) return window.error();
      auto icon = casement::decode_png(app.context().tray_icon_png);
      if (!icon) return icon.error();
      if (auto made = velto::create_tray(app, std::move(icon).value()); !made) return made;
      // The scenario runs inside the setup step, after create_tray, so `tray` is filled when it
      // starts.
      scenario(app);
      return {};
    });
    auto context = velto::generate_context();
    if (!context) return context.error();
    return builder.run(std::move(context).value());
  }

  // What the main window was asked to do by `deliver`.
  Actions actions_after(const std::function<void()>& deliver) {
    // This refers to the live list, so what building the window recorded is cleared before
    // `deliver` runs. The return makes a copy, which later actions do not change.
    auto& actions = world->windows.at("main")->actions;
    actions.clear();
    deliver();
    return actions;
  }

  // `world` and `tray` are declared before `builder`, so they are destroyed after it and the
  // back-end callback it holds never outlives them.
  std::shared_ptr<FakeWorld> world = std::make_shared<FakeWorld>();
  std::optional<casement::detail::TraySpec> tray;
  // The shell's plug-ins, which the capability names; the test's own back end and setup.
  casement::Builder builder = velto::assemble(casement::SetupStep{});
};

// Vectors compare in order, so a test using this also fixes the sequence: unminimize, then show,
// then set_focus.
const Actions focused = {"unminimize", "show", "set_focus"};

TEST_F(ShellTray, IsMainTrayWithItsImageAndTheThreeEntries) {
  auto status = run([](casement::AppHandle& app) { app.exit(0); });
  ASSERT_TRUE(status) << status.error().message;
  // Has to stop the test here, as the lines below dereference the optional.
  ASSERT_TRUE(tray);
  EXPECT_EQ("main-tray", tray->id);
  EXPECT_EQ(512u, tray->icon.width);
  EXPECT_EQ(512u, tray->icon.height);
  EXPECT_TRUE(tray->menu_on_left_click);
  ASSERT_EQ(3u, tray->menu.size());
  // std::get throws if the entry is of another kind, so the position of the separator is fixed
  // too.
  const auto& open = std::get<casement::MenuItem>(tray->menu[0]);
  const auto& quit = std::get<casement::MenuItem>(tray->menu[2]);
  // The second tuple holds strings, so the comparison with the literals is by text and not by
  // pointer.
  EXPECT_EQ(std::make_tuple("open", "Open Velto Desktop", true, ""),
            std::make_tuple(open.id, open.label, open.enabled, open.accelerator));
  EXPECT_TRUE(std::holds_alternative<casement::MenuSeparator>(tray->menu[1]));
  EXPECT_EQ(std::make_tuple("quit", "Quit", true, ""),
            std::make_tuple(quit.id, quit.label, quit.enabled, quit.accelerator));
}

struct TrayEventCase {
  const char* name;
  casement::TrayEvent event;
  bool focuses;
};

// ShellTray already derives from testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class ShellTrayEvents : public ShellTray, public testing::WithParamInterface<TrayEventCase> {};

TEST_P(ShellTrayEvents, OnlyAReleasedLeftButtonBringsTheWindowForward) {
  Actions seen;
  auto status = run([&](casement::AppHandle& app) {
    seen = actions_after([&] { tray->on_event(GetParam().event); });
    app.exit(0);
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(GetParam().focuses ? focused : Actions{}, seen);
}

using casement::ButtonState;
using casement::MouseButton;
// Button and state both count: left with up focuses, while left with down and right with up do
// not. A double click is an event of its own and must not focus either.
INSTANTIATE_TEST_SUITE_P(
    , ShellTrayEvents,
    testing::Values(TrayEventCase{"left_up", casement::TrayClick{MouseButton::left, ButtonState::up, {}}, true},
                    TrayEventCase{"left_down", casement::TrayClick{MouseButton::left, ButtonState::down, {}}, false},
                    TrayEventCase{"right_up", casement::TrayClick{MouseButton::right, ButtonState::up, {}}, false},
                    TrayEventCase{"middle_up", casement::TrayClick{MouseButton::middle, ButtonState::up, {}}, false},
                    TrayEventCase{"double_click", casement::TrayDoubleClick{MouseButton::left, {}}, false},
                    TrayEventCase{"enter", casement::TrayEnter{}, false},
                    TrayEventCase{"move", casement::TrayMove{}, false},
                    TrayEventCase{"leave", casement::TrayLeave{}, false}),
    [](const auto& row) { return std::string(row.param.name); });

// Ids match exactly, so "Open" with a capital and the empty id leave the window alone. The
// scenario does not call exit itself; ending the run is left to the "quit" entry.
TEST_F(ShellTray, OpenFocusesUnknownItemsDoNothingAndQuitEndsWithZero) {
  Actions open;
  Actions other;
  auto status = run([&](casement::AppHandle&) {
    open = actions_after([&] { tray->on_menu("open"); });
    other = actions_after([&] {
      tray->on_menu("Open");
      tray->on_menu("");
    });
    tray->on_menu("quit");
  });
  ASSERT_TRUE(status) << status.error().message;
  EXPECT_EQ(0, status.value());
  EXPECT_EQ(focused, open);
  EXPECT_EQ(Actions{}, other);
}

}  // namespace
