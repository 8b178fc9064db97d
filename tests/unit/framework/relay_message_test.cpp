// The relay's framing: messages read strictly (the relay's world is the
// only sender, but a message is still checked part by part), replies written.

#include "../../../framework/src/core/relay_message.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using casement::detail::read_relay_message;
using casement::detail::RelayMessage;
using casement::detail::relay_reply;

// An empty optional means the message is refused as a whole, with no part of it handed on.
struct MessageCase {
  const char* name;
  std::string text;
  std::optional<RelayMessage> read;
};

void PrintTo(const MessageCase& row, std::ostream* out) { *out << row.name; }

class RelayMessageText : public testing::TestWithParam<MessageCase> {};

TEST_P(RelayMessageText, IsReadPartByPart) { EXPECT_EQ(GetParam().read, read_relay_message(GetParam().text)); }

// These three are built at startup in the order they are written, so head has to stay below the
// two it is made from.
const std::string origin = "https://velto.test";
const std::string url = "https://velto.test/en/account/inbox";
const std::string head = origin + "\n" + url + "\n";

// After the origin and address lines comes a count or the word "download". With a count of 1 the
// whole rest is the call, line feeds included: "a\nb\n" stays one text. With a higher count the
// rest is split at line feeds and must give exactly that many parts, so "2\n\n" is two empty calls
// and "2\na\nb\nc" is refused. The count 18446744073709551615 still fits 64 bits, so it must be
// refused for lacking calls, without memory being set aside for it.
INSTANTIATE_TEST_SUITE_P(
    Table, RelayMessageText,
    testing::Values(
        MessageCase{"one_call", head + "1\n{\"id\":1}", RelayMessage{origin, url, {"{\"id\":1}"}, {}}},
        MessageCase{"one_call_with_line_feeds", head + "1\na\nb\n", RelayMessage{origin, url, {"a\nb\n"}, {}}},
        MessageCase{"one_empty_call", head + "1\n", RelayMessage{origin, url, {""}, {}}},
        MessageCase{"three_calls", head + "3\na\nb\nc", RelayMessage{origin, url, {"a", "b", "c"}, {}}},
        MessageCase{"empty_calls_counted", head + "2\n\n", RelayMessage{origin, url, {"", ""}, {}}},
        MessageCase{"opaque_origin", "null\n" + url + "\n1\nx", RelayMessage{"null", url, {"x"}, {}}},
        MessageCase{"download_announced", head + "download\ndata:text/plain,a%0Ab",
                    RelayMessage{origin, url, {}, "data:text/plain,a%0Ab"}},
        MessageCase{"download_with_line_feeds", head + "download\ndata:,a\nb", RelayMessage{origin, url, {}, "data:,a\nb"}},
        MessageCase{"download_without_address", head + "download\n", std::nullopt},
        MessageCase{"download_without_line_feed", head + "download", std::nullopt},
        MessageCase{"empty", "", std::nullopt},
        MessageCase{"no_count", head, std::nullopt},
        MessageCase{"count_without_line_feed", head + "1", std::nullopt},
        MessageCase{"zero_calls", head + "0\n", std::nullopt},
        MessageCase{"negative_count", head + "-1\nx", std::nullopt},
        MessageCase{"count_with_sign", head + "+2\na\nb", std::nullopt},
        MessageCase{"count_with_space", head + " 2\na\nb", std::nullopt},
        MessageCase{"count_not_a_number", head + "two\na\nb", std::nullopt},
        MessageCase{"fewer_calls_than_counted", head + "3\na\nb", std::nullopt},
        MessageCase{"more_calls_than_counted", head + "2\na\nb\nc", std::nullopt},
        MessageCase{"count_beyond_memory", head + "18446744073709551615\na\nb", std::nullopt},
        MessageCase{"count_overflowing", head + "99999999999999999999999\na\nb", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RelayReply, SaysWhetherAnswersAreOwedThenGivesOneALine) {
  EXPECT_EQ("0", relay_reply(false, {}));
  EXPECT_EQ("1", relay_reply(true, {}));
  EXPECT_EQ("1\n{\"id\":1}\n{\"id\":2}", relay_reply(true, {"{\"id\":1}", "{\"id\":2}"}));
  // One empty answer differs from no answers by the line feed: "0\n" against "0".
  EXPECT_EQ("0\n", relay_reply(false, {""}));
}

}  // namespace
