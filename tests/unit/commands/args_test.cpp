/*
 * Checks how the arguments of four commands are read from JSON, and the exact error text when they
 * are refused. A table names a command and its arguments, read_error picks the matching reader,
 * and the resulting text is compared with the row. Separate tests cover what the table cannot
 * show: the values that were read, and the detail passed on from the draft payload reader.
 */
#include "commands/args.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using nlohmann::json;

// One call to a reader, with its arguments as JSON text that the test parses first. The text must
// therefore be valid JSON, even where the reader is to refuse it.
struct ArgsCase {
  const char* name;
  const char* command;
  const char* args;
  const char* error;  // empty: read
};

// Runs the reader of `command`; gives its error text, or "" when it read.
std::string read_error(const std::string& command, const json& args) {
  // Generic because the readers return different result types; all it needs is a test for success
  // and an error with a message.
  auto error_of = [](const auto& result) { return result ? std::string() : result.error().message; };
  if (command == "show_notification") return error_of(velto::read_show_notification_args(args));
  if (command == "save_offline_draft") return error_of(velto::read_save_offline_draft_args(args));
  if (command == "delete_offline_draft") return error_of(velto::read_delete_offline_draft_args(args));
  if (command == "open_external_url") return error_of(velto::read_open_external_url_args(args));
  // The failure has to be recorded here, since the empty text returned below would otherwise pass
  // for a successful read.
  ADD_FAILURE() << "no reader for " << command;
  return {};
}

class ArgumentReading : public testing::TestWithParam<ArgsCase> {};

TEST_P(ArgumentReading, ReadsOrRefusesWithTheExactText) {
  const auto& row = GetParam();
  EXPECT_EQ(read_error(row.command, json::parse(row.args)), row.error);
}

// Two kinds of refusal appear: a required key that is missing, and a value of the wrong type. Keys
// are read in a fixed order and the first problem wins, so {"title":null,"body":false} complains
// only about the title. A null threadId counts as absent, but a null title is a type error. Key
// names are case-sensitive and unknown keys are ignored, so "ID" does not stand in for "id".
// Arguments that are an array read as if every key were missing. For the URL only the type matters
// here: "not a url" is read.
INSTANTIATE_TEST_SUITE_P(
    Commands, ArgumentReading,
    testing::Values(
        ArgsCase{"notification_read", "show_notification", R"({"title":"t","body":"b"})", ""},
        ArgsCase{"notification_empty_texts", "show_notification", R"({"title":"","body":""})", ""},
        ArgsCase{"notification_null_thread", "show_notification", R"({"title":"t","body":"b","threadId":null})", ""},
        ArgsCase{"notification_text_thread", "show_notification", R"({"title":"t","body":"b","threadId":"x"})", ""},
        ArgsCase{"notification_extra_keys_ignored", "show_notification",
                 R"({"title":"t","body":"b","icon":5,"Title":null})", ""},
        ArgsCase{"notification_missing_title_first", "show_notification", R"({})",
                 "invalid args `title` for command `show_notification`: "
                 "command show_notification missing required key title"},
        ArgsCase{"notification_missing_body", "show_notification", R"({"title":"t"})",
                 "invalid args `body` for command `show_notification`: "
                 "command show_notification missing required key body"},
        ArgsCase{"notification_number_title", "show_notification", R"({"title":5,"body":"b"})",
                 "invalid args `title` for command `show_notification`: invalid type: integer `5`, expected a string"},
        ArgsCase{"notification_title_read_before_body", "show_notification", R"({"title":null,"body":false})",
                 "invalid args `title` for command `show_notification`: invalid type: null, expected a string"},
        ArgsCase{"notification_object_body", "show_notification", R"({"title":"t","body":{}})",
                 "invalid args `body` for command `show_notification`: invalid type: map, expected a string"},
        ArgsCase{"notification_number_thread", "show_notification", R"({"title":"t","body":"b","threadId":42})",
                 "invalid args `threadId` for command `show_notification`: invalid type: integer `42`, expected a string"},
        ArgsCase{"notification_array_thread", "show_notification", R"({"title":"t","body":"b","threadId":["x"]})",
                 "invalid args `threadId` for command `show_notification`: invalid type: sequence, expected a string"},
        ArgsCase{"notification_args_not_an_object", "show_notification", R"(["t","b"])",
                 "invalid args `title` for command `show_notification`: "
                 "command show_notification missing required key title"},
        ArgsCase{"delete_read", "delete_offline_draft", R"({"id":"d1","payload":1})", ""},
        ArgsCase{"delete_missing_id", "delete_offline_draft", R"({"ID":"d1"})",
                 "invalid args `id` for command `delete_offline_draft`: "
                 "command delete_offline_draft missing required key id"},
        ArgsCase{"delete_boolean_id", "delete_offline_draft", R"({"id":true})",
                 "invalid args `id` for command `delete_offline_draft`: invalid type: boolean `true`, expected a string"},
        ArgsCase{"delete_null_id", "delete_offline_draft", R"({"id":null})",
                 "invalid args `id` for command `delete_offline_draft`: invalid type: null, expected a string"},
        ArgsCase{"open_read", "open_external_url", R"({"url":"mailto:a@b.c"})", ""},
        ArgsCase{"open_any_text", "open_external_url", R"({"url":"not a url"})", ""},
        ArgsCase{"open_missing_url", "open_external_url", R"({})",
                 "invalid args `url` for command `open_external_url`: "
                 "command open_external_url missing required key url"},
        ArgsCase{"open_float_url", "open_external_url", R"({"url":1.5})",
                 "invalid args `url` for command `open_external_url`: invalid type: floating point `1.5`, expected a string"},
        ArgsCase{"save_missing_payload", "save_offline_draft", R"({"draft":{}})",
                 "invalid args `payload` for command `save_offline_draft`: "
                 "command save_offline_draft missing required key payload"},
        ArgsCase{"save_read", "save_offline_draft", R"({"payload":{"from":"a","to":["b"],"subject":"s"}})", ""}),
    [](const auto& row) { return std::string(row.param.name); });

// The payload lacks "from". The expected text is built from the payload reader's own error, so
// this test fixes the prefix and the handing on of the detail, not the wording of the detail.
TEST(ArgumentReading, APayloadTheDraftReaderRefusesCarriesItsDetail) {
  auto read = velto::read_save_offline_draft_args(json{{"payload", json{{"to", json::array()}, {"subject", "s"}}}});
  ASSERT_FALSE(read);
  auto detail = velto::read_offline_draft_payload(json{{"to", json::array()}, {"subject", "s"}});
  // Makes sure there is an error to read; without it the message below could not be compared.
  ASSERT_FALSE(detail);
  EXPECT_EQ(read.error().message,
            "invalid args `payload` for command `save_offline_draft`: " + detail.error().message);
}

// The thread id comes through as given: the slash in "x/1" is not encoded at this stage.
TEST(ArgumentReading, KeepsTheReadValues) {
  auto read = velto::read_show_notification_args(json{{"title", "T"}, {"body", "B"}, {"threadId", "x/1"}});
  ASSERT_TRUE(read);
  EXPECT_EQ(read.value().title, "T");
  EXPECT_EQ(read.value().body, "B");
  EXPECT_EQ(read.value().thread_id, "x/1");
  // nullptr becomes a JSON null, which must leave thread_id unset instead of holding an empty
  // text.
  auto without = velto::read_show_notification_args(json{{"title", "T"}, {"body", "B"}, {"threadId", nullptr}});
  ASSERT_TRUE(without);
  EXPECT_FALSE(without.value().thread_id);
}

}  // namespace
