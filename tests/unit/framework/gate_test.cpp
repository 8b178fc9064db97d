// The permission gate with the allow table resolved from the real manifest
// folder's capability: who may call what.

#include "../../../framework/src/core/context/resolve_access.hpp"
#include "../../../framework/src/core/gate.hpp"
#include "gate_manifest/generated_context.hpp"

#include <casement/permissions.hpp>
#include <deep-link/deep_link.hpp>
#include <notification/notification.hpp>
#include <opener/opener.hpp>
#include <process/process.hpp>
#include <shell/shell.hpp>
#include <store/store.hpp>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using casement::LocalPage;
using casement::RemotePage;

// Built once, on the first call, and shared by the tests. ADD_FAILURE records a failure without
// returning, so it works in a function that returns a value; the empty Context then lets the
// remaining tests run and report their own mismatches.
const casement::Context& context() {
  static const casement::Context built = [] {
    auto result = gate_manifest::generate_context();
    if (!result) ADD_FAILURE() << result.error().message;
    return result ? std::move(result).value() : casement::Context{};
  }();
  return built;
}

// The gate's tables as the application resolves them when it runs: the core's
// permissions and those the bundled plug-ins declare.
const casement::AccessTables& access() {
  // Calls context() for its capabilities, so the first use of access() also builds the context. A
  // failed resolve is recorded as a test failure and leaves empty tables.
  static const casement::AccessTables tables = [] {
    casement::PermissionRegistry registry = casement::core_permissions();
    std::unique_ptr<casement::Plugin> plugins[] = {casement::deep_link::init(), casement::notification::init(),
                                                   casement::opener::init(),    casement::process::init(),
                                                   casement::shell::init(),     casement::store::Builder().build()};
    // The registry must know the plug-ins' permissions before resolve_access matches the
    // capabilities against it; a plug-in added after that call would have no effect on the tables.
    for (const auto& plugin : plugins) registry.add_plugin(*plugin);
    auto resolved = casement::context_reading::resolve_access(context().capabilities, registry);
    if (!resolved) ADD_FAILURE() << resolved.error().message;
    return resolved ? std::move(resolved).value() : casement::AccessTables{};
  }();
  return tables;
}

// One caller and the decision expected for it. The window label fills the first two fields of the
// caller that the tests hand to admits(), and page is either a LocalPage or a RemotePage with its
// address.
struct GateCase {
  const char* name;
  const char* command;
  const char* window;
  casement::PageContext page;
  bool admitted;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name when a case fails,
// in place of a dump of the struct's bytes.
void PrintTo(const GateCase& row, std::ostream* out) { *out << row.name; }

class GateDecides : public testing::TestWithParam<GateCase> {};

RemotePage at(std::string url) { return RemotePage{std::move(url)}; }

constexpr const char* listen = "plugin:event|listen";

TEST_P(GateDecides, AsTheCapabilitySays) {
  // A fresh gate for each row, so that no decision kept from another row can answer this one.
  casement::detail::Gate gate(access());
  const GateCase& row = GetParam();
  EXPECT_EQ(gate.admits(row.command, {row.window, row.window, row.page}), row.admitted);
}

const GateCase cases[] = {
        GateCase{"service_host_over_https", listen, "main", at("https://velto.test/en/account/"), true},
        GateCase{"service_host_default_port_given", listen, "main", at("https://velto.test:443/x"), true},
        GateCase{"service_host_in_capitals", listen, "main", at("HTTPS://VELTO.TEST/x"), true},
        GateCase{"user_and_password_not_looked_at", listen, "main", at("https://u:p@velto.test/"), true},
        GateCase{"service_host_over_http", listen, "main", at("http://velto.test/en/login"), false},
        GateCase{"service_host_other_port", listen, "main", at("https://velto.test:444/"), false},
        GateCase{"subdomain", listen, "main", at("https://mail.velto.test/"), true},
        GateCase{"deeper_subdomain", listen, "main", at("https://a.b.velto.test/x?y#z"), true},
        GateCase{"subdomain_over_http", listen, "main", at("http://mail.velto.test/"), false},
        GateCase{"host_ending_in_the_service_host", listen, "main", at("https://xvelto.test/"), false},
        GateCase{"service_host_as_a_prefix", listen, "main", at("https://velto.test.other.test/"), false},
        GateCase{"dev_server", listen, "main", at("http://localhost:3000/any/path?x=1#y"), true},
        GateCase{"dev_server_other_port", listen, "main", at("http://localhost:3001/"), false},
        GateCase{"dev_server_over_https", listen, "main", at("https://localhost:3000/"), false},
        GateCase{"dev_server_by_address", listen, "main", at("http://127.0.0.1:3000/"), true},
        GateCase{"dev_address_other_port", listen, "main", at("http://127.0.0.1:3001/"), false},
        GateCase{"local_page", listen, "main", LocalPage{}, true},
        GateCase{"unparsable_remote_url", listen, "main", at("about:blank"), false},
        GateCase{"other_window", listen, "settings", at("https://velto.test/"), false},
        GateCase{"label_that_starts_with_main", listen, "main2", LocalPage{}, false},
        GateCase{"window_close", "plugin:window|close", "main", at("https://velto.test/"), true},
        GateCase{"window_set_title_not_granted", "plugin:window|set_title", "main", at("https://velto.test/"), false},
        GateCase{"store_from_subdomain", "plugin:store|set", "main", at("https://mail.velto.test/"), true},
        GateCase{"opener_open_path_not_granted", "plugin:opener|open_path", "main", LocalPage{}, false},
        GateCase{"unknown_plugin", "plugin:nothing|x", "main", at("https://velto.test/"), false},
        GateCase{"app_command_from_service", "get_network_status", "main", at("https://velto.test/"), true},
        GateCase{"app_command_from_local_page", "save_offline_draft", "main", LocalPage{}, true},
        GateCase{"app_command_over_http", "get_network_status", "main", at("http://velto.test/"), false},
        GateCase{"app_command_from_other_window", "get_network_status", "other", LocalPage{}, false}};

// The row's name becomes part of the test's name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, GateDecides, testing::ValuesIn(cases),
                         [](const auto& row) { return std::string(row.param.name); });

// The gate keeps the decisions it took; one caller's never answers another's.
TEST(Gate, KeptDecisionsStayWithTheirCaller) {
  casement::detail::Gate gate(access());
  for (int round = 0; round < 2; ++round) {
    for (const GateCase& row : cases) {
      EXPECT_EQ(gate.admits(row.command, {row.window, row.window, row.page}), row.admitted) << row.name;
    }
  }
}

// A page chooses how long its address is: a multi-megabyte one is decided
// as any other, every time, and never kept.
TEST(Gate, KeepsNoDecisionForAMultiMegabyteAddress) {
  // Takes the tables that the generated context carries itself, not those that access() resolves
  // from its capabilities.
  casement::detail::Gate gate(context().access);
  // 4 << 20 is 4,194,304 characters, which go into the path so that the host under test stays the
  // same.
  const std::string padding(4 << 20, 'a');
  for (int round = 0; round < 3; ++round) {
    EXPECT_TRUE(gate.admits(listen, {"main", "main", at("https://velto.test/" + padding)}));
    EXPECT_FALSE(gate.admits(listen, {"main", "main", at("https://xvelto.test/" + padding)}));
  }
  // Six calls with two different long addresses have been made by now. The kept bytes must stay
  // below twice max_cached_key, whatever was decided.
  EXPECT_LT(gate.cached_bytes(), 2 * casement::detail::Gate::max_cached_key);
  EXPECT_TRUE(gate.admits(listen, {"main", "main", at("https://velto.test/x")}));
  // Shows that the low figure above comes from the length of the addresses and not from a gate
  // that keeps nothing at all.
  EXPECT_GT(gate.cached_bytes(), 0u) << "short addresses are kept";
}

TEST(AllowTable, HoldsEveryGrantedCommandWithItsFiveCallers) {
  const auto& allow = access().allow;
  // An exact count, so granting or withdrawing a command in the manifest's capability, or changing
  // what a granted permission covers, means updating this number.
  EXPECT_EQ(allow.size(), 133u);
  for (const char* command : {"plugin:event|listen", "plugin:window|unminimize", "plugin:deep-link|get_current",
                              "plugin:notification|batch", "plugin:opener|reveal_item_in_dir",
                              "plugin:process|restart", "plugin:shell|open", "plugin:store|save"}) {
    // ASSERT ends the test here if the command is absent, so at() below is reached only for a
    // command the table holds.
    ASSERT_TRUE(allow.contains(command)) << command;
    // The cases above admit five kinds of page: the service host, its subdomains, the two
    // development addresses and the local page. The remainder is tested instead of the size, so a
    // command may hold 5 entries or a multiple such as 10.
    EXPECT_EQ(allow.at(command).size() % 5, 0u) << command;
  }
  // With no deny entries, a refusal in the cases above comes from the lack of a matching allow
  // entry.
  EXPECT_TRUE(access().deny.empty());
}

}  // namespace
