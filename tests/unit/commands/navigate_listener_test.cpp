/*
 * Checks how an event payload, given as raw text, turns into the address of a thread page.
 * Payloads that yield an address are compared with the whole address, the rest with nullopt.
 */
#include "lib/navigate_listener.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

struct NavigateCase {
  const char* name;
  const char* payload;
  std::optional<std::string> target;
};

class NavigateTarget : public testing::TestWithParam<NavigateCase> {};

TEST_P(NavigateTarget, FollowsOnlyAThreadIdText) {
  const auto& row = GetParam();
  EXPECT_EQ(velto::navigate_target("https://velto.test", row.payload), row.target);
}

// Common start of the expected addresses; the encoded id follows directly.
const std::string thread = "https://velto.test/en/account/thread/";

// The id is percent-encoded into one path segment, so "a b/c" ends in "a%20b%2Fc". An empty id is
// still a text and gives the bare prefix. A wrong type, a key in another case, a payload that is
// not an object and text that is not JSON all give nullopt, with no exception.
INSTANTIATE_TEST_SUITE_P(
    Payloads, NavigateTarget,
    testing::Values(NavigateCase{"encoded_id", R"({"threadId":"a b/c"})", thread + "a%20b%2Fc"},
                    NavigateCase{"unreserved_kept", R"({"threadId":"Az09-._~"})", thread + "Az09-._~"},
                    NavigateCase{"utf8_bytes_encoded", R"({"threadId":"é?#%"})", thread + "%C3%A9%3F%23%25"},
                    NavigateCase{"empty_id", R"({"threadId":""})", thread},
                    NavigateCase{"other_keys_ignored", R"({"threadId":"t1","locale":"de","x":[1]})", thread + "t1"},
                    NavigateCase{"number_id", R"({"threadId":42})", std::nullopt},
                    NavigateCase{"null_id", R"({"threadId":null})", std::nullopt},
                    NavigateCase{"object_id", R"({"threadId":{"id":"t1"}})", std::nullopt},
                    NavigateCase{"other_case_key", R"({"threadid":"t1"})", std::nullopt},
                    NavigateCase{"no_key", R"({})", std::nullopt},
                    NavigateCase{"bare_text", R"("t1")", std::nullopt},
                    NavigateCase{"array", R"([{"threadId":"t1"}])", std::nullopt},
                    NavigateCase{"null", "null", std::nullopt},
                    NavigateCase{"not_json", "{threadId:t1}", std::nullopt},
                    NavigateCase{"empty_text", "", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
