/*
 * Runs a table of argument lists through the start option reader and compares whole StartOptions
 * values. The first argument is skipped as the program name.
 */
#include "lib/start_options.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionsCase {
  const char* name;
  std::vector<std::string> arguments;
  // Hidden comes first, autostart second: --hidden alone gives {true, false}.
  velto::StartOptions options;
};

class StartOptions : public testing::TestWithParam<OptionsCase> {};

TEST_P(StartOptions, AutostartOnlyBesideHidden) {
  EXPECT_EQ(velto::read_start_options(GetParam().arguments), GetParam().options);
}

// Autostart without --hidden leaves both flags false. Arguments are compared whole, so a link that
// merely contains --hidden sets nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, StartOptions,
    testing::Values(OptionsCase{"none", {"velto-desktop"}, {false, false}},
                    OptionsCase{"hidden", {"velto-desktop", "--hidden"}, {true, false}},
                    OptionsCase{"hidden_autostart", {"velto-desktop", "--autostart", "--hidden"}, {true, true}},
                    OptionsCase{"autostart_alone_asks_nothing", {"velto-desktop", "--autostart"}, {false, false}},
                    OptionsCase{"a_link_is_no_option", {"velto-desktop", "mailto:--hidden@x.test"}, {false, false}},
                    OptionsCase{"the_program_name_is_no_option", {"--hidden"}, {false, false}},
                    OptionsCase{"empty", {}, {false, false}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
