// The deep-link plug-in's schemes, read from the manifest's plug-in section.

#include <casement/testing/plugin_host.hpp>
#include <deep-link/deep_link.hpp>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace {

// One plug-in section and the list of schemes that must come out of it.
struct SectionCase {
  const char* name;
  nlohmann::json section;  // null: no section at all
  std::vector<std::string> schemes;
};

class DesktopSchemes : public testing::TestWithParam<SectionCase> {};

// Runs the real plug-in in a test host and asks it for its schemes, so both the reading of the
// section and the lower-casing are covered.
TEST_P(DesktopSchemes, AreTheManifestsInLowerCase) {
  casement::Context context;
  // A null section leaves the key out altogether, which is a different case from a key holding
  // null.
  if (!GetParam().section.is_null()) context.config.plugins["deep-link"] = GetParam().section;
  std::vector<std::unique_ptr<casement::Plugin>> plugins;
  plugins.push_back(casement::deep_link::init());
  // The host takes over the context and the plug-ins, so the section has to be in place before
  // this line.
  casement::testing::PluginHost host(std::move(context), std::move(plugins));
  EXPECT_EQ(casement::deep_link::desktop_schemes(host.app()), GetParam().schemes);
}

using nlohmann::json;

// Entries that are not text are skipped while the rest are kept, so {5, "velto", null} gives just
// "velto". A section of the wrong shape gives an empty list, not an error.
INSTANTIATE_TEST_SUITE_P(
    Table, DesktopSchemes,
    testing::Values(SectionCase{"listed", json{{"desktop", {{"schemes", {"velto", "mail-app"}}}}}, {"velto", "mail-app"}},
                    SectionCase{"upper_case", json{{"desktop", {{"schemes", {"Velto"}}}}}, {"velto"}},
                    SectionCase{"values_not_text_left_out", json{{"desktop", {{"schemes", {5, "velto", nullptr}}}}},
                                {"velto"}},
                    SectionCase{"no_section", nullptr, {}},
                    SectionCase{"no_desktop", json{{"mobile", {{"schemes", {"velto"}}}}}, {}},
                    SectionCase{"desktop_not_an_object", json{{"desktop", {"velto"}}}, {}},
                    SectionCase{"schemes_not_a_list", json{{"desktop", {{"schemes", "velto"}}}}, {}}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
