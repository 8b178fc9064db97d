/*
 * Covers offline drafts in two layers: the plain functions that read a payload, format a save time
 * and choose an id, and the save, list and delete commands run on a store in a test folder. The
 * command tests act through the helpers draft, save and listed, then read offline-drafts.json
 * directly, so what the store holds in memory and what reached the disk are checked apart. Tests
 * that need prepared content write the file before the first command, because the store keeps what
 * it read when it was first opened.
 */
#include "test_app.hpp"

#include "commands/draft_commands.hpp"
#include "commands/draft_store.hpp"
#include "commands/offline_draft.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <thread>

namespace {

using nlohmann::json;
using nlohmann::ordered_json;
using store_test::FailingFileSystem;
using store_test::TestApp;
using store_test::files_starting;
using store_test::read_text;
using store_test::write_text;

// The key order of a list answer, which is also the order of positions when a payload comes as an
// array: index 2 is `to`, index 5 is `subject`, index 10 is `saved_at`. The expected texts below
// depend on this order.
const std::vector<std::string> table_order = {"id",        "from",      "to",        "cc",
                                              "bcc",       "subject",   "html_body", "text_body",
                                              "thread_id", "in_reply_to_email_id", "saved_at"};

// ---- reading a payload ----

struct PayloadCase {
  // Becomes part of the test's name, so it may hold just letters, digits and underscores.
  const char* name;
  const char* input;
  const char* expected;  // the payload as the list shows it, or the error detail
};

class PayloadReading : public testing::TestWithParam<PayloadCase> {};

TEST_P(PayloadReading, ReadsOrRefusesWithTheExactDetail) {
  const auto& row = GetParam();
  auto payload = velto::read_offline_draft_payload(json::parse(row.input));
  // Both outcomes become one string, so a row states a payload or an error in the same column. The
  // dump is compared as text, which makes key order and the nulls for absent values part of the
  // check.
  std::string got = payload.ok() ? velto::payload_answer_json(payload.value()).dump() : payload.error().message;
  EXPECT_EQ(got, row.expected);
  // The check that a save makes of the stored list, without copying it, agrees.
  json record = {{"id", "i"}, {"payload", json::parse(row.input)}, {"saved_at", "t"}};
  // The id and saved_at of this record are valid, so its verdict depends on the payload alone.
  EXPECT_EQ(velto::reads_as_offline_draft_record(record), payload.ok());
}

TEST(StoredRecord, TheQuickCheckTakesWhatTheReaderTakes) {
  const json payload = {{"from", "f"}, {"to", json::array()}, {"subject", "s"}};
  // The first record is well formed; the others have a number as id, a null time, no payload, no
  // time, an array instead of an object, and a bare string. The two functions are compared with
  // each other, not with a fixed verdict, so a rule changed in one must change in the other.
  for (const json& record : {json({{"id", "i"}, {"payload", payload}, {"saved_at", "t"}}),
                             json({{"id", 1}, {"payload", payload}, {"saved_at", "t"}}),
                             json({{"id", "i"}, {"payload", payload}, {"saved_at", nullptr}}),
                             json({{"id", "i"}, {"saved_at", "t"}}),
                             json({{"id", "i"}, {"payload", payload}}),
                             json::array({"i", payload, "t"}),
                             json("i")}) {
    EXPECT_EQ(velto::reads_as_offline_draft_record(record), velto::read_offline_draft_record(record).ok())
        << record.dump();
  }
}

// The rows also fix which error wins when several apply. With `from` and `subject` both missing,
// `from` is named; with `html_body` a number and those two missing, the wrong type is named first.
// Null counts as absent for optional keys but is a type error for required ones, in the array form
// too.
INSTANTIATE_TEST_SUITE_P(
    Rows, PayloadReading,
    testing::Values(
        PayloadCase{"all_keys",
                    R"({"id":"i","from":"f","to":["t"],"cc":["c"],"bcc":[],"subject":"s","html_body":"<p>",
                        "text_body":"p","thread_id":"th","in_reply_to_email_id":"r","saved_at":"then"})",
                    R"({"id":"i","from":"f","to":["t"],"cc":["c"],"bcc":[],"subject":"s","html_body":"<p>",)"
                    R"("text_body":"p","thread_id":"th","in_reply_to_email_id":"r","saved_at":"then"})"},
        PayloadCase{"required_only_empty_values_kept", R"({"subject":"","to":[],"from":""})",
                    R"({"id":null,"from":"","to":[],"cc":null,"bcc":null,"subject":"","html_body":null,)"
                    R"("text_body":null,"thread_id":null,"in_reply_to_email_id":null,"saved_at":null})"},
        PayloadCase{"null_optionals_and_unknown_keys_dropped",
                    R"({"from":"f","to":[],"subject":"s","cc":null,"Html_body":"x","extra":1})",
                    R"({"id":null,"from":"f","to":[],"cc":null,"bcc":null,"subject":"s","html_body":null,)"
                    R"("text_body":null,"thread_id":null,"in_reply_to_email_id":null,"saved_at":null})"},
        PayloadCase{"array_of_eleven", R"([null,"f",["a","b"],[],null,"s",null,"t",null,null,"x"])",
                    R"({"id":null,"from":"f","to":["a","b"],"cc":[],"bcc":null,"subject":"s","html_body":null,)"
                    R"("text_body":"t","thread_id":null,"in_reply_to_email_id":null,"saved_at":"x"})"},
        PayloadCase{"missing_to", R"({"from":"f","subject":"s"})", "missing field `to`"},
        PayloadCase{"missing_from_and_subject", R"({"to":[]})", "missing field `from`"},
        PayloadCase{"missing_subject", R"({"to":[],"from":"f"})", "missing field `subject`"},
        PayloadCase{"from_null", R"({"from":null,"to":[],"subject":"s"})", "invalid type: null, expected a string"},
        PayloadCase{"to_with_a_number", R"({"from":"f","to":["a",1],"subject":"s"})",
                    "invalid type: integer `1`, expected a string"},
        PayloadCase{"cc_a_text", R"({"from":"f","to":[],"subject":"s","cc":"a"})",
                    "invalid type: string \"a\", expected a sequence"},
        PayloadCase{"wrong_type_before_missing", R"({"to":[],"html_body":5})",
                    "invalid type: integer `5`, expected a string"},
        PayloadCase{"array_of_ten", R"([null,"f",[],null,null,"s",null,null,null,null])",
                    "invalid length 10, expected struct OfflineDraftPayload with 11 elements"},
        PayloadCase{"array_with_null_subject", R"([null,"f",[],null,null,null,null,null,null,null,null])",
                    "invalid type: null, expected a string"},
        PayloadCase{"a_number", "5", "invalid type: integer `5`, expected struct OfflineDraftPayload"},
        PayloadCase{"a_text", R"("x")", "invalid type: string \"x\", expected struct OfflineDraftPayload"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// ---- save time and ids ----

struct SaveTimeCase {
  const char* name;
  // Added to a fixed whole second, so it is the fraction that the expected text must show.
  long long nanoseconds;
  const char* expected;
};

class SaveTime : public testing::TestWithParam<SaveTimeCase> {};

TEST_P(SaveTime, FractionOnlyWhenNotZeroWithTheFewestDigitsThatHoldIt) {
  const auto& row = GetParam();
  // 2026-12-15T10:15:00Z
  std::chrono::system_clock::time_point time{std::chrono::seconds(1797329700)};
  // The cast drops whatever is finer than the clock's tick, so the nanosecond rows need a
  // system_clock that counts nanoseconds.
  time += std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(row.nanoseconds));
  EXPECT_EQ(velto::format_save_time(time), row.expected);
}

// Digits come in groups of three: 120'000'000 ns prints as .120 and not .12, 123'405'000 ns needs
// six digits, and a single nanosecond needs nine. A zero fraction leaves out the point as well.
INSTANTIATE_TEST_SUITE_P(
    Rows, SaveTime,
    testing::Values(SaveTimeCase{"whole_second", 0, "2026-12-15T10:15:00+00:00"},
                    SaveTimeCase{"milliseconds", 120'000'000, "2026-12-15T10:15:00.120+00:00"},
                    SaveTimeCase{"microseconds", 123'400'000 + 5'000, "2026-12-15T10:15:00.123405+00:00"},
                    SaveTimeCase{"one_microsecond", 1'000, "2026-12-15T10:15:00.000001+00:00"},
                    SaveTimeCase{"nanoseconds", 123'456'789, "2026-12-15T10:15:00.123456789+00:00"},
                    SaveTimeCase{"one_nanosecond", 1, "2026-12-15T10:15:00.000000001+00:00"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(DraftId, ThePagesIdWhenNotEmptyElseANewLowerCaseVersion4Uuid) {
  velto::OfflineDraftPayload payload;
  payload.id = "Page-Id";
  EXPECT_EQ(velto::decide_draft_id(payload), "Page-Id");
  // The fixed 4 is the UUID version and [89ab] the variant bits. Upper case hex digits would not
  // match.
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> made;
  // An empty id and an absent one must both lead to a new id.
  for (auto id : {std::optional<std::string>(""), std::optional<std::string>()}) {
    payload.id = id;
    for (int i = 0; i < 50; ++i) {
      auto made_id = velto::decide_draft_id(payload);
      EXPECT_TRUE(std::regex_match(made_id, uuid_v4)) << made_id;
      made.insert(made_id);
    }
  }
  // Two kinds of missing id times 50 rounds; a repeated id would collapse in the set and make the
  // count smaller.
  EXPECT_EQ(made.size(), 100u);
}

// ---- the commands on a real store ----

velto::OfflineDraftPayload draft(std::string subject, std::optional<std::string> id = std::nullopt) {
  // Members not set here keep their defaults, so a test that needs cc or saved_at fills it in
  // afterwards.
  velto::OfflineDraftPayload payload;
  payload.id = std::move(id);
  payload.from = "me@example.com";
  payload.subject = std::move(subject);
  return payload;
}

// Goes through the list command, so it shows the store's view and not the file's. The key must
// hold a string in every listed draft, since get<std::string> throws on null.
std::vector<std::string> listed(TestApp& test, const char* key) {
  auto list = velto::list_offline_drafts(test.app());
  EXPECT_TRUE(list.ok());
  std::vector<std::string> values;
  for (const auto& payload : list.value()) values.push_back(payload[key].get<std::string>());
  return values;
}

// Returns the id that the command answered with, or an empty string after recording the failure,
// so a caller can go on without checking the result itself.
std::string save(TestApp& test, const velto::OfflineDraftPayload& payload) {
  auto id = velto::save_offline_draft(test.app(), payload);
  EXPECT_TRUE(id.ok()) << (id.ok() ? "" : id.error().message);
  return id.ok() ? id.value() : "";
}

// Reads the disk and bypasses the store, which is how a test tells a written change from one still
// held in memory.
json file_json(TestApp& test) { return json::parse(read_text(test.file("offline-drafts.json"))); }

TEST(DraftCommands, SaveAppendsReplacesInPlaceAndStampsTheShellsTime) {
  TestApp test;
  EXPECT_EQ(listed(test, "id").size(), 0u) << "no file lists as empty";
  auto first = save(test, draft("one"));
  auto second = save(test, draft("two"));
  EXPECT_NE(first, second);
  auto page_id = save(test, draft("three", "chosen"));
  EXPECT_EQ(page_id, "chosen");

  // Reuses the generated id of the second draft, so the save must replace the record at index 1
  // and leave its neighbours where they are.
  auto replaced = draft("two again", second);
  // The time sent by the page must be overwritten. It ends in Z, so the check for +00:00 below
  // would fail if it were kept.
  replaced.saved_at = "1999-01-01T00:00:00Z";
  save(test, replaced);
  EXPECT_EQ(listed(test, "subject"), (std::vector<std::string>{"one", "two again", "three"}));
  EXPECT_EQ(listed(test, "id"), (std::vector<std::string>{first, second, "chosen"}));
  for (const auto& saved_at : listed(test, "saved_at")) {
    EXPECT_EQ(saved_at.substr(saved_at.size() - 6), "+00:00");
  }
  // The file was written before each answer, and record and payload agree.
  auto records = file_json(test)["drafts"];
  // Stops here on a wrong count, because the lines below index into the array.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1]["id"], second);
  EXPECT_EQ(records[1]["payload"]["id"], second);
  EXPECT_EQ(records[1]["saved_at"], records[1]["payload"]["saved_at"]);
}

TEST(DraftCommands, TheListAnswerKeepsTableOrderAndTheFileSortsKeys) {
  TestApp test;
  auto payload = draft("s");
  // A list that is set but empty must come back as [], while bcc, left unset, comes back as null.
  payload.cc = std::vector<std::string>{};
  save(test, payload);
  auto list = velto::list_offline_drafts(test.app()).value();
  std::vector<std::string> keys;
  for (const auto& [key, value] : list[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, table_order);
  EXPECT_EQ(list[0]["cc"], ordered_json::array());
  EXPECT_EQ(list[0]["bcc"], nullptr);

  // Parsed as ordered_json to keep the order found in the file; plain json sorts keys itself and
  // would hide a wrong order.
  auto in_file = ordered_json::parse(read_text(test.file("offline-drafts.json")));
  std::vector<std::string> file_keys;
  for (const auto& [key, value] : in_file["drafts"][0]["payload"].items()) file_keys.push_back(key);
  auto sorted = table_order;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(file_keys, sorted);
}

TEST(DraftCommands, DeleteRemovesEveryMatchAndWritesEvenWhenNothingMatched) {
  TestApp test;
  // No file exists yet, so the empty drafts list found below proves that a delete without a match
  // still writes.
  ASSERT_TRUE(velto::delete_offline_draft(test.app(), "none").ok());
  EXPECT_EQ(file_json(test), json({{"drafts", json::array()}}));

  // Two records with one id can only come from outside.
  auto record = [](const char* id, const char* subject) {
    return velto::record_file_json({id, draft(subject, id), "2026-01-01T00:00:00+00:00"});
  };
  TestApp outside;
  write_text(outside.file("offline-drafts.json"),
             json({{"drafts", {record("x", "first"), record("y", "keep"), record("x", "second")}}, {"other", 7}})
                 .dump());
  // A save replaces the first record with a matching id and no other: x, y, x becomes replaced,
  // keep, second. The delete that follows removes both records with id x and leaves y.
  save(outside, draft("replaced", "x"));
  EXPECT_EQ(listed(outside, "subject"), (std::vector<std::string>{"replaced", "keep", "second"}));
  ASSERT_TRUE(velto::delete_offline_draft(outside.app(), "x").ok());
  EXPECT_EQ(listed(outside, "id"), (std::vector<std::string>{"y"}));
  EXPECT_EQ(file_json(outside)["other"], 7) << "other keys are carried along";
}

TEST(DraftCommands, AnUnreadableDraftsValueListsAsEmptyAndIsSetAsideBeforeItIsReplaced) {
  const std::string good = velto::record_file_json({"g", draft("good", "g"), "2026-01-01T00:00:00+00:00"}).dump();
  // The first text has an object where the list belongs; the second has a good record followed by
  // one without a payload. One bad record makes the whole list unreadable, so the good one is not
  // listed either.
  for (std::string stored : {std::string(R"({"drafts": {"a": 1}, "other": 5})"),
                             R"({"drafts": [)" + good + R"(, {"id": "g"}], "other": 5})"}) {
    for (bool by_delete : {false, true}) {
      SCOPED_TRACE(stored + (by_delete ? " by a delete" : " by a save"));
      TestApp test;
      write_text(test.file("offline-drafts.json"), stored);
      EXPECT_EQ(listed(test, "id").size(), 0u);
      EXPECT_EQ(files_starting(test.folder(), "offline-drafts.json.unreadable-").size(), 0u);
      // Holds one id after a save and none after a delete, so its size is the number of records
      // expected in the file.
      std::vector<std::string> left;
      if (by_delete) {
        ASSERT_TRUE(velto::delete_offline_draft(test.app(), "g").ok());
      } else {
        left.push_back(save(test, draft("new", "g")));
      }
      auto aside = files_starting(test.folder(), "offline-drafts.json.unreadable-");
      ASSERT_EQ(aside.size(), 1u);
      // Compared as parsed values, so the layout of the copy may differ from the original text.
      EXPECT_EQ(json::parse(read_text(aside[0])), json::parse(stored));
      EXPECT_EQ(listed(test, "subject"), by_delete ? std::vector<std::string>{} : std::vector<std::string>{"new"});
      EXPECT_EQ(file_json(test)["drafts"].size(), left.size());
      EXPECT_EQ(file_json(test)["other"], 5);
    }
  }
}

TEST(DraftCommands, AFailedWriteFailsTheCommandKeepsTheListAndTheExitWritePersistsIt) {
  auto fs = std::make_shared<FailingFileSystem>();
  TestApp test(fs);
  save(test, draft("stored"));
  // Every write from here until heal fails as on a full disk.
  fs->write_error = ENOSPC;
  auto failed = velto::save_offline_draft(test.app(), draft("in memory"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error().message, "cannot write " + test.file("offline-drafts.json") + ": No space left on device");
  // The failed save has still changed the list in memory. The file keeps its one record until the
  // exit write brings it to two.
  EXPECT_EQ(listed(test, "subject"), (std::vector<std::string>{"stored", "in memory"}));
  // Fails although nothing matches, because a delete writes in any case.
  EXPECT_FALSE(velto::delete_offline_draft(test.app(), "nothing").ok());
  EXPECT_EQ(file_json(test)["drafts"].size(), 1u);
  // Must come before exit, whose write would otherwise fail too.
  fs->heal();
  test.exit();
  EXPECT_EQ(file_json(test)["drafts"].size(), 2u);
}

TEST(DraftCommands, OverlappingSavesAreAllKept) {
  TestApp test;
  std::vector<std::thread> pages;
  for (int page = 0; page < 4; ++page) {
    pages.emplace_back([&test, page] {
      // These drafts carry no id, so each save appends a new record. Four threads with five saves
      // give 20; if two saves both read the list before either stored its change, one draft would
      // be lost and the count would fall short.
      for (int i = 0; i < 5; ++i) save(test, draft(std::to_string(page) + "-" + std::to_string(i)));
    });
  }
  for (auto& page : pages) page.join();
  EXPECT_EQ(listed(test, "id").size(), 20u);
  EXPECT_EQ(file_json(test)["drafts"].size(), 20u);
}

}  // namespace
