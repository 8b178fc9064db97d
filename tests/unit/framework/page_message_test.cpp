// The bridge's wire format: calls read strictly, answers and events written.

#include "../../../framework/src/core/page_message.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using casement::detail::decode_page_call;
using nlohmann::json;

// The error leaves out the shared "malformed message: " prefix. The text is a std::string because
// one row holds a NUL byte, where a char pointer would end early.
struct Malformed {
  const char* name;
  std::string text;
  std::string error;
};

// GoogleTest finds this by argument-dependent lookup and shows a failing row by its name instead
// of its raw bytes.
void PrintTo(const Malformed& row, std::ostream* out) { *out << row.name; }

class MalformedCall : public testing::TestWithParam<Malformed> {};

TEST_P(MalformedCall, IsRefusedWithItsReason) {
  auto call = decode_page_call(GetParam().text);
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error().message, "malformed message: " + GetParam().error);
}

// The row with a NUL is a complete call followed by more bytes, so a reader that stops at the NUL
// would wrongly accept it. The deep row opens 200 arrays inside the arguments, past the limit of
// 128, and closes them again, so its depth gets it refused and not a missing bracket.
INSTANTIATE_TEST_SUITE_P(
    Table, MalformedCall,
    testing::Values(Malformed{"empty", "", "not JSON"},
                    Malformed{"cut_short", R"({"id":1,"cmd":"x")", "not JSON"},
                    Malformed{"nul_then_more", std::string(R"({"id":1,"cmd":"x"})") + '\0' + "]", "not JSON"},
                    Malformed{"array", R"([1,"x"])", "not an object"},
                    Malformed{"no_id", R"({"cmd":"x"})", "no call number"},
                    Malformed{"negative_id", R"({"id":-1,"cmd":"x"})", "no call number"},
                    Malformed{"id_as_text", R"({"id":"1","cmd":"x"})", "no call number"},
                    Malformed{"no_command", R"({"id":1})", "no command"},
                    Malformed{"empty_command", R"({"id":1,"cmd":""})", "no command"},
                    Malformed{"command_not_text", R"({"id":1,"cmd":5})", "no command"},
                    Malformed{"args_an_array", R"({"id":1,"cmd":"x","args":[1]})", "the arguments are not an object"},
                    Malformed{"nested_too_deep", R"({"id":1,"cmd":"x","args":{"a":)" + std::string(200, '[') +
                                                     std::string(200, ']') + "}}",
                              "nested deeper than 128 levels"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PageCall, ReadsNumberCommandAndArguments) {
  // The brackets in the string "[{" are text, not nesting, and have to come through untouched.
  auto call = decode_page_call(R"({"id":7,"cmd":"plugin:app|version","args":{"a":[1,"[{"]}})");
  ASSERT_TRUE(call) << call.error().message;
  EXPECT_EQ(call.value().id, 7u);
  EXPECT_EQ(call.value().command, "plugin:app|version");
  EXPECT_EQ(call.value().args, json::parse(R"({"a":[1,"[{"]})"));

  // Missing and null arguments both become an empty object, so a command can look up a key without
  // testing for null first.
  for (const char* none : {R"({"id":1,"cmd":"x"})", R"({"id":1,"cmd":"x","args":null})"}) {
    auto bare = decode_page_call(none);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare.value().args, json::object()) << none;
  }
}

// Texts in the page API's own spelling, and near misses of it, read as the
// same texts do with a space in front (which no shortcut takes).
TEST(PageCall, ReadsThePageApisOwnSpellingAsAnyOther) {
  // 18446744073709551615 is the largest unsigned 64-bit number and the text after it is one more,
  // so the pair straddles the overflow. The list mixes good and bad texts on purpose: the loop
  // asks for the same verdict from both readings, not for a particular one.
  const std::string texts[] = {
      R"({"id":7,"cmd":"plugin:app|version","args":{}})",
      R"({"id":7,"cmd":"x","args":{"a":[1,"[{"],"b":{"c":null}}})",
      R"({"id":0,"cmd":"x","args":{}})",
      R"({"id":18446744073709551615,"cmd":"x","args":{}})",
      R"({"id":18446744073709551616,"cmd":"x","args":{}})",
      R"({"id":07,"cmd":"x","args":{}})",
      R"({"id":1.0,"cmd":"x","args":{}})",
      R"({"id":1e2,"cmd":"x","args":{}})",
      R"({"id":1,"cmd":"a\"b","args":{}})",
      R"({"id":1,"cmd":"a\\","args":{}})",
      "{\"id\":1,\"cmd\":\"\xc3\xbc\",\"args\":{}}",
      "{\"id\":1,\"cmd\":\"\xff\",\"args\":{}}",
      "{\"id\":1,\"cmd\":\"a\tb\",\"args\":{}}",
      R"({"id":1,"cmd":"","args":{}})",
      R"({"id":1,"cmd":"x","args":[1]})",
      R"({"id":1,"cmd":"x","args":null})",
      R"({"id":1,"cmd":"x","args":"{}"})",
      R"({"id":1,"cmd":"x","args":{}}})",
      R"({"id":1,"cmd":"x","args":{},"id":2})",
      R"({"id":1,"cmd":"x","args":{},"cmd":"y"})",
      R"({"id":1,"cmd":"x","args":{"a":1})",
      R"({"id":1,"cmd":"x","args":{}} )",
  };
  for (const auto& text : texts) {
    auto usual = decode_page_call(text);
    auto general = decode_page_call(" " + text);
    // Asserted because the reads below need both results to be values or both to be errors.
    ASSERT_EQ(bool(usual), bool(general)) << text;
    if (!usual) {
      EXPECT_EQ(usual.error().message, general.error().message) << text;
      continue;
    }
    EXPECT_EQ(usual.value().id, general.value().id) << text;
    EXPECT_EQ(usual.value().command, general.value().command) << text;
    EXPECT_EQ(usual.value().args, general.value().args) << text;
  }
  // The loop would also pass if both readings were wrong in the same way, so one escape is held
  // against a fixed result.
  auto escaped = decode_page_call(R"({"id":1,"cmd":"a\"b","args":{}})");
  ASSERT_TRUE(escaped);
  EXPECT_EQ(escaped.value().command, "a\"b");
}

TEST(PageAnswer, IsOneJsonObjectEvenForTextThatIsNotUtf8) {
  // The byte 0xff occurs in no UTF-8 text, and the JSON library's default dump throws on it. The
  // answer must carry U+FFFD in its place.
  auto answer = json::parse(casement::detail::encode_answer(3, false, std::string("bad \xff byte")));
  EXPECT_EQ(answer, json::parse(R"({"id":3,"ok":false,"value":"bad \ufffd byte"})"));
  // An answer to a call whose number is unknown has a null id.
  EXPECT_EQ(json::parse(casement::detail::encode_answer(std::nullopt, true, nullptr))["id"], nullptr);
}

TEST(PageEvent, CarriesThePayloadDecodedAndTextThatIsNotJsonAsAString) {
  using casement::detail::encode_page_event;
  EXPECT_EQ(json::parse(encode_page_event("a", 4, R"({"threadId":"x"})")),
            json::parse(R"({"event":"a","id":4,"payload":{"threadId":"x"}})"));
  EXPECT_EQ(json::parse(encode_page_event("a", 4, "not json"))["payload"], "not json");
  // An empty payload becomes null, not an empty string.
  EXPECT_EQ(json::parse(encode_page_event("a", 4, ""))["payload"], nullptr);
  // A parser that stops at the NUL would see the complete JSON string "d" and lose the rest, so
  // the whole text has to come back as a string.
  std::string nul = std::string("\"d\"") + '\0' + "[";
  EXPECT_EQ(json::parse(encode_page_event("a", 4, nul))["payload"], nul);
}

}  // namespace
