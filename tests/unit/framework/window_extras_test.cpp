// The platform-free parts of a window's extras: zoom steps and the settings
// file's text, key bindings, the crash guard, the retry schedule, spelling
// languages, the context-menu policy, the colour scheme and recovery URLs.

#include "../../../framework/src/core/extras/color_scheme.hpp"
#include "../../../framework/src/core/extras/context_menu_policy.hpp"
#include "../../../framework/src/core/extras/crash_guard.hpp"
#include "../../../framework/src/core/extras/present_policy.hpp"
#include "../../../framework/src/core/extras/recovery_url.hpp"
#include "../../../framework/src/core/extras/retry_schedule.hpp"
#include "../../../framework/src/core/extras/spelling_languages.hpp"
#include "../../../framework/src/core/extras/window_settings.hpp"
#include "../../../framework/src/core/extras/zoom_steps.hpp"

#include <casement/window_extras.hpp>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace {

using namespace casement;
using namespace casement::detail;
using testing::ElementsAre;

// The expected results of one step in and one step out from the same starting factor.
struct ZoomCase {
  const char* name;
  double from;
  double in;
  double out;
};

class ZoomSteps : public testing::TestWithParam<ZoomCase> {};

TEST_P(ZoomSteps, StepInAndOut) {
  EXPECT_DOUBLE_EQ(zoom_in(GetParam().from), GetParam().in);
  EXPECT_DOUBLE_EQ(zoom_out(GetParam().from), GetParam().out);
}

// A factor between two steps goes to its neighbours: 1.2 gives 1.25 or 1.1. A factor within
// rounding of a step counts as that step, so 1.2500001 steps out to 1.1; without the tolerance it
// would go to 1.25 and the user would see no change. Outside the range both directions lead to the
// nearest end.
INSTANTIATE_TEST_SUITE_P(Table, ZoomSteps,
                         testing::Values(ZoomCase{"default", 1.0, 1.1, 0.9},
                                         ZoomCase{"smallest_stays", 0.5, 0.67, 0.5},
                                         ZoomCase{"largest_stays", 3.0, 3.0, 2.5},
                                         ZoomCase{"between_steps_goes_to_the_neighbours", 1.2, 1.25, 1.1},
                                         ZoomCase{"a_step_read_back_with_rounding", 1.2500001, 1.5, 1.1},
                                         ZoomCase{"below_the_range", 0.1, 0.5, 0.5},
                                         ZoomCase{"above_the_range", 9.0, 3.0, 3.0}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(ZoomSteps, TheBrowserStepsFromHalfToThreeTimes) {
  // Climbs from the smallest step until zooming in gives back the same factor. The loop ends
  // because the largest step maps to itself.
  std::vector<double> up{0.5};
  while (zoom_in(up.back()) != up.back()) up.push_back(zoom_in(up.back()));
  EXPECT_THAT(up, ElementsAre(0.5, 0.67, 0.75, 0.8, 0.9, 1.0, 1.1, 1.25, 1.5, 1.75, 2.0, 2.5, 3.0));
}

struct SettingsCase {
  const char* name;
  const char* text;
  std::optional<double> zoom;
};

class KeptZoom : public testing::TestWithParam<SettingsCase> {};

// The text is read for the window "main"; an empty optional means its zoom is left at the default.
TEST_P(KeptZoom, IsReadOrLeftToTheDefault) { EXPECT_EQ(read_zoom(GetParam().text, "main"), GetParam().zoom); }

// A usable factor is moved to the nearest step: 1.3 is 0.05 from 1.25 and 0.2 from 1.5, so it
// becomes 1.25, and 40 becomes the largest step. Zero and negative numbers are not clamped to the
// smallest step but count as no setting, like text or a torn file.
INSTANTIATE_TEST_SUITE_P(
    Table, KeptZoom,
    testing::Values(SettingsCase{"kept", R"({"windows":{"main":{"zoom":1.25}}})", 1.25},
                    SettingsCase{"snapped_to_a_step", R"({"windows":{"main":{"zoom":1.3}}})", 1.25},
                    SettingsCase{"out_of_range_is_clamped", R"({"windows":{"main":{"zoom":40}}})", 3.0},
                    SettingsCase{"other_window_only", R"({"windows":{"other":{"zoom":2}}})", std::nullopt},
                    SettingsCase{"zero", R"({"windows":{"main":{"zoom":0}}})", std::nullopt},
                    SettingsCase{"negative", R"({"windows":{"main":{"zoom":-2}}})", std::nullopt},
                    SettingsCase{"text", R"({"windows":{"main":{"zoom":"2"}}})", std::nullopt},
                    SettingsCase{"windows_not_an_object", R"({"windows":[1]})", std::nullopt},
                    SettingsCase{"torn_file", R"({"windows":{"main":{"zo)", std::nullopt},
                    SettingsCase{"empty_file", "", std::nullopt},
                    SettingsCase{"not_an_object", "[]", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(KeptZoom, WritingKeepsOtherEntriesAndReplacesADamagedText) {
  // Writing changes the one window's entry and carries the rest over, including the key "extra"
  // that the zoom code has no use for.
  auto text = with_zoom(R"({"windows":{"other":{"zoom":2}},"extra":true})", "main", 1.5);
  EXPECT_EQ(read_zoom(text, "main"), 1.5);
  EXPECT_EQ(read_zoom(text, "other"), 2.0);
  EXPECT_EQ(nlohmann::json::parse(text)["extra"], true);

  // A torn text has nothing that could be merged, so a new one takes its place.
  auto repaired = with_zoom("{torn", "main", 0.8);
  EXPECT_EQ(read_zoom(repaired, "main"), 0.8);
  // Here the file is sound but the window's own entry is a number, which has to give way to an
  // object.
  EXPECT_EQ(read_zoom(with_zoom(R"({"windows":{"main":7}})", "main", 2.0), "main"), 2.0);
}

// The chord lists the key's name, then Ctrl, then Alt.
struct KeyCase {
  const char* name;
  KeyChord chord;
  std::optional<KeyCommand> command;
};

class Keys : public testing::TestWithParam<KeyCase> {};

TEST_P(Keys, StandardBindings) {
  auto bindings = standard_key_bindings();
  EXPECT_EQ(find_key_command(bindings, GetParam().chord), GetParam().command);
}

// Modifiers have to match exactly: Ctrl+W closes, but W alone or with Ctrl and Alt does not, and
// Ctrl+F5 is not F5. Zooming in has three bindings because the plus sign arrives under different
// key names: as "plus", as "equal" when it is typed without Shift on a US layout, and as "KP_Add"
// from the keypad.
INSTANTIATE_TEST_SUITE_P(
    Table, Keys,
    testing::Values(KeyCase{"ctrl_w_closes", {"w", true, false}, KeyCommand::close},
                    KeyCase{"ctrl_q_quits", {"q", true, false}, KeyCommand::quit},
                    KeyCase{"f5_reloads", {"F5", false, false}, KeyCommand::reload},
                    KeyCase{"ctrl_r_reloads", {"r", true, false}, KeyCommand::reload},
                    KeyCase{"alt_left_goes_back", {"Left", false, true}, KeyCommand::back},
                    KeyCase{"alt_right_goes_forward", {"Right", false, true}, KeyCommand::forward},
                    KeyCase{"ctrl_plus", {"plus", true, false}, KeyCommand::zoom_in},
                    KeyCase{"ctrl_equal", {"equal", true, false}, KeyCommand::zoom_in},
                    KeyCase{"ctrl_keypad_plus", {"KP_Add", true, false}, KeyCommand::zoom_in},
                    KeyCase{"ctrl_minus", {"minus", true, false}, KeyCommand::zoom_out},
                    KeyCase{"ctrl_zero", {"0", true, false}, KeyCommand::zoom_reset},
                    KeyCase{"ctrl_f_finds", {"f", true, false}, KeyCommand::find},
                    KeyCase{"plain_f3_stays_with_the_page", {"F3", false, false}, std::nullopt},
                    // Keys a text field uses stay with the page.
                    KeyCase{"plain_w", {"w", false, false}, std::nullopt},
                    KeyCase{"plain_left", {"Left", false, false}, std::nullopt},
                    KeyCase{"ctrl_left_moves_by_word", {"Left", true, false}, std::nullopt},
                    KeyCase{"ctrl_a", {"a", true, false}, std::nullopt},
                    KeyCase{"ctrl_z", {"z", true, false}, std::nullopt},
                    KeyCase{"ctrl_alt_w", {"w", true, true}, std::nullopt},
                    KeyCase{"alt_r", {"r", false, true}, std::nullopt},
                    KeyCase{"plain_zero", {"0", false, false}, std::nullopt},
                    KeyCase{"ctrl_f5", {"F5", true, false}, std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CrashGuard, ReloadsOnceThenShowsThePageThenStaysStillWithinAMinute) {
  using namespace std::chrono_literals;
  CrashGuard guard;
  // The test hands the times in itself, so it covers minutes without waiting.
  CrashGuard::Clock::time_point start{};
  EXPECT_EQ(guard.on_process_ended(start), CrashResponse::reload);
  EXPECT_EQ(guard.on_process_ended(start + 59s), CrashResponse::show_stopped_page);
  EXPECT_EQ(guard.on_process_ended(start + 70s), CrashResponse::nothing);
  // Measured from the end before it, at 70 s, this comes 59 s later and still counts as the same
  // run of crashes, although the first one is 129 s back.
  EXPECT_EQ(guard.on_process_ended(start + 129s), CrashResponse::nothing) << "each end within a minute of the last";
  // 61 s have passed since the end at 129 s, so the count begins again. The ends that were
  // answered with nothing still moved the minute along.
  EXPECT_EQ(guard.on_process_ended(start + 190s), CrashResponse::reload) << "a minute of quiet starts afresh";
  // Again 61 s after the last end, so this is a first crash once more, and the one a second later
  // is the second.
  EXPECT_EQ(guard.on_process_ended(start + 251s), CrashResponse::reload);
  EXPECT_EQ(guard.on_process_ended(start + 252s), CrashResponse::show_stopped_page);
}

TEST(RetrySchedule, DoublesFromOneSecondAndStaysAtHalfAMinute) {
  std::vector<long> delays;
  // The delay is two to the power of the attempt, capped: attempt 4 waits 16 s, and attempt 5
  // would wait 32 s but is held at 30.
  for (unsigned attempt = 0; attempt < 8; ++attempt) delays.push_back(retry_delay(attempt).count());
  EXPECT_THAT(delays, ElementsAre(1, 2, 4, 8, 16, 30, 30, 30));
  // The cap has to apply before the doubling, since shifting by more than the width of the number
  // is undefined.
  EXPECT_EQ(retry_delay(std::numeric_limits<unsigned>::max()).count(), 30);
}

// The rows fill the variables in the order LANGUAGE, LC_ALL, LC_MESSAGES, LANG.
struct LocaleCase {
  const char* name;
  LocaleVariables locale;
  std::vector<std::string> languages;
};

class Spelling : public testing::TestWithParam<LocaleCase> {};

TEST_P(Spelling, LanguagesOfTheLocale) { EXPECT_EQ(spelling_languages(GetParam().locale), GetParam().languages); }

// The LANGUAGE list comes first, then the locale in force, with repeats dropped:
// "fr_FR:en_GB:fr_FR" and de_DE give three languages. LC_ALL goes before LC_MESSAGES, and that
// before LANG. A C locale switches the list off and, like POSIX or nothing set, leads to en_US. An
// entry such as "../x" is not a language name and is passed over.
INSTANTIATE_TEST_SUITE_P(
    Table, Spelling,
    testing::Values(
        LocaleCase{"lang", {"", "", "", "de_DE.UTF-8"}, {"de_DE"}},
        LocaleCase{"language_list_first", {"fr_FR:en_GB:fr_FR", "", "", "de_DE.UTF-8"}, {"fr_FR", "en_GB", "de_DE"}},
        LocaleCase{"lc_all_over_lang", {"", "it_IT.UTF-8", "", "de_DE.UTF-8"}, {"it_IT"}},
        LocaleCase{"lc_messages_over_lang", {"", "", "pt_BR.UTF-8", "de_DE.UTF-8"}, {"pt_BR"}},
        LocaleCase{"modifier_dropped", {"", "", "", "de_DE.UTF-8@euro"}, {"de_DE"}},
        LocaleCase{"language_ignored_with_c", {"fr_FR", "", "", "C.UTF-8"}, {"en_US"}},
        LocaleCase{"posix", {"", "", "", "POSIX"}, {"en_US"}},
        LocaleCase{"nothing_set", {"", "", "", ""}, {"en_US"}},
        LocaleCase{"odd_names_skipped", {"../x:en_US", "", "", "de_DE"}, {"en_US", "de_DE"}}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(ContextMenuPolicy, KeepsWhatFitsASingleSiteWindow) {
  // The second argument makes a difference for the inspect entry; these first three are dropped
  // even when it is true.
  EXPECT_FALSE(keep_menu_item(MenuItemKind::open_in_new_window, true));
  EXPECT_FALSE(keep_menu_item(MenuItemKind::download, true));
  EXPECT_FALSE(keep_menu_item(MenuItemKind::copy_link, true));
  EXPECT_FALSE(keep_menu_item(MenuItemKind::inspect, false));
  EXPECT_TRUE(keep_menu_item(MenuItemKind::inspect, true));
  EXPECT_TRUE(keep_menu_item(MenuItemKind::other, false));
}

TEST(ContextMenuPolicy, OffersALinkToTheSystemOnlyUnderTheHandOverRule) {
  struct Case {
    const char* link;
    std::optional<std::string> handed;
  };
  // Web, mail and telephone links are handed over unchanged. Other schemes are refused because the
  // system could start a program or open a file for them, and text that is no address gives
  // nothing.
  const Case cases[] = {
      {"https://other.test/a?b#c", "https://other.test/a?b#c"},
      {"http://other.test/", "http://other.test/"},
      {"mailto:someone@other.test", "mailto:someone@other.test"},
      {"tel:+15550100", "tel:+15550100"},
      {"smb://server/share/file.exe", std::nullopt},
      {"file:///home/user/tool.jar", std::nullopt},
      {"bedapp://launch?x=1", std::nullopt},
      {"ftp://other.test/x", std::nullopt},
      {"javascript:alert(1)", std::nullopt},
      {"data:text/html,x", std::nullopt},
      {"not a url", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(c.handed, link_to_open_outside(c.link)) << c.link;
}

TEST(PresentPolicy, APageNeverTakesTheFocusFromAnotherProgram) {
  using enum PresentStep;
  struct Case {
    PresentReason reason;
    bool window_active, another_active;
    PresentStep step;
  };
  // Asking for attention takes three things together: the page made the request, its window is not
  // active, and another program is. Change one of them and the window comes forward.
  const Case cases[] = {
      {PresentReason::user_action, false, true, bring_forward},  // tray click, launch, notification click
      {PresentReason::user_action, false, false, bring_forward},
      {PresentReason::page_request, true, false, bring_forward},    // already in front: nothing is taken
      {PresentReason::page_request, false, false, bring_forward},   // nobody else has the focus
      {PresentReason::page_request, false, true, ask_for_attention},  // the user types elsewhere
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.step, decide_present(c.reason, c.window_active, c.another_active))
        << static_cast<int>(c.reason) << c.window_active << c.another_active;
  }
}

TEST(ColorScheme, ThePortalDecidesWhereItHasAPreference) {
  // The second argument is the fallback. The portal's 1 gives dark against a light fallback and
  // its 2 gives light against a dark one, while 0 leaves the choice to the fallback.
  EXPECT_TRUE(prefers_dark(color_scheme_from_portal(1), false));
  EXPECT_FALSE(prefers_dark(color_scheme_from_portal(2), true));
  EXPECT_TRUE(prefers_dark(color_scheme_from_portal(0), true));
  EXPECT_FALSE(prefers_dark(color_scheme_from_portal(0), false));
  EXPECT_TRUE(prefers_dark(color_scheme_from_portal(7), true)) << "an unknown value is no preference";
}

TEST(RecoveryUrl, CarriesThePageToGoBackTo) {
  const std::string local = "casement://localhost/unreachable.html";
  // The space, "&" and "#" in the target must be escaped inside the query. Unescaped, "&x=1" would
  // become a parameter of the recovery page and "#top" its fragment.
  const std::string target = "https://mail.example/en/account/?q=a b&x=1#top";
  auto page = recovery_page_url(local, target);
  // Searching backwards from position 0 can match just at the start, so this tests for a prefix.
  EXPECT_EQ(page.rfind(local + "?url=https%3A%2F%2Fmail.example%2F", 0), 0u) << page;
  // The target comes back as a parsed address, which is why its space is now "%20".
  EXPECT_EQ(recovery_target(page, local), "https://mail.example/en/account/?q=a%20b&x=1#top");
}

TEST(RecoveryUrl, OnlyTheRecoveryPageAndOnlyWebTargets) {
  const std::string local = "casement://localhost/unreachable.html";
  // Same scheme and host but another page, so its url parameter is ignored. The case after it has
  // the right path on a foreign host.
  EXPECT_EQ(recovery_target("casement://localhost/other.html?url=https%3A%2F%2Fa.example%2F", local), std::nullopt);
  EXPECT_EQ(recovery_target("https://evil.example/unreachable.html?url=https%3A%2F%2Fa.example%2F", local),
            std::nullopt);
  // A target has to be a web address: going back must not run a script or lead to one of the
  // application's own pages.
  EXPECT_EQ(recovery_target(local + "?url=javascript%3Aalert(1)", local), std::nullopt);
  EXPECT_EQ(recovery_target(local + "?url=casement%3A%2F%2Flocalhost%2F", local), std::nullopt);
  // The recovery page without a url parameter has nowhere to go back to.
  EXPECT_EQ(recovery_target(local, local), std::nullopt);
  EXPECT_EQ(recovery_target("not a url", local), std::nullopt);
}

}  // namespace
