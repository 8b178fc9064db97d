/*
 * Checks the JSON file store that native code and pages share: where its folder lies, the exact
 * text it writes, the delayed and exit writes, failing disks, unreadable files and the page
 * commands. A typical test opens a store through a TestApp, changes values in memory, saves, and
 * reads the file back without the store. Subclasses of FileSystem handed to TestApp hold, cut
 * short, log or fail single calls, so a test can stop a write at a chosen step. Content for a
 * first read must be on disk before the store is opened, since later changes to the file are seen
 * only through reload.
 */
#include "test_app.hpp"

#include <store/data_folder.hpp>
#include <store/file_store.hpp>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace {

using nlohmann::json;
using store_test::FailingFileSystem;
using store_test::TestApp;
using store_test::files_starting;
using store_test::read_text;
using store_test::write_text;

// A failed open is recorded with its message and gives a null pointer, since a function that
// returns a value cannot use ASSERT.
std::shared_ptr<casement::store::Store> open_store(TestApp& test, const std::string& name = "data.json") {
  auto store = casement::store::open(test.app(), name);
  EXPECT_TRUE(store.ok()) << (store.ok() ? "" : store.error().message);
  return store.ok() ? store.value() : nullptr;
}

// Waits (up to a generous limit) until `done` holds; the limit only keeps a
// broken build from hanging.
template <class Check>
bool eventually(Check done) {
  // A thousand rounds of 10 ms make a limit of about ten seconds, with one more check after the
  // last sleep.
  for (int i = 0; i < 1000; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// The mask strips the file type bits and leaves the permissions. When stat fails, the zeroed
// struct yields 0, which matches neither 0600 nor 0700, so a missing file fails the comparison.
mode_t mode_of(const std::string& path) {
  struct stat info {};
  stat(path.c_str(), &info);
  return info.st_mode & 0777;
}

// ---- where the stores live ----

struct DataFolderCase {
  const char* name;
  const char* xdg_data_home;  // nullptr: unset
  const char* home;
  std::string expected;
};

class DataFolder : public testing::TestWithParam<DataFolderCase> {};

TEST_P(DataFolder, FollowsTheXdgRules) {
  const auto& row = GetParam();
  // Unset and set to an empty text are different cases, so null must not be turned into "". The
  // environment belongs to the whole process and outlasts a row, which is why each row settles
  // both variables itself.
  if (row.xdg_data_home) {
    setenv("XDG_DATA_HOME", row.xdg_data_home, 1);
  } else {
    unsetenv("XDG_DATA_HOME");
  }
  setenv("HOME", row.home, 1);
  auto folder = casement::store::user_data_folder();
  ASSERT_TRUE(folder.ok());
  EXPECT_EQ(folder.value(), row.expected);
}

// A relative or empty XDG_DATA_HOME falls back to .local/share under HOME. The last row gives HOME
// a trailing slash, which must not show up doubled in the result.
INSTANTIATE_TEST_SUITE_P(
    Rows, DataFolder,
    testing::Values(DataFolderCase{"absolute", "/data/share", "/home/u", "/data/share"},
                    DataFolderCase{"relative_is_ignored", "data/share", "/home/u", "/home/u/.local/share"},
                    DataFolderCase{"empty_is_ignored", "", "/home/u", "/home/u/.local/share"},
                    DataFolderCase{"unset", nullptr, "/home/u/", "/home/u/.local/share"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StoreOpen, OneStorePerFileUnderTheDataFolderJoinedWithTheIdentifier) {
  TestApp test;
  auto first = open_store(test, "a.json");
  auto again = open_store(test, "a.json");
  auto other = open_store(test, "b.json");
  // Compares pointers: two opens of one name give the same object, so changes made through one are
  // seen through the other.
  EXPECT_EQ(first, again);
  EXPECT_NE(first, other);
  EXPECT_EQ(first->path(), test.file("a.json"));
  EXPECT_FALSE(std::filesystem::exists(test.folder())) << "opening writes nothing";
}

TEST(StoreOpen, TheFirstOpenReadsTheFileAndLaterChangesToTheFileAreNotSeen) {
  TestApp test;
  write_text(test.file("data.json"), R"({"drafts": [1, 2], "other": {"x": true}})");
  auto store = open_store(test);
  EXPECT_EQ(store->get("drafts"), json::parse("[1, 2]"));
  EXPECT_EQ(store->get("other"), json::parse(R"({"x": true})"));
  EXPECT_EQ(store->get("missing"), std::nullopt);
  // Changes the file behind the store's back. The next open hands out the store already held, so
  // the old list is still the answer.
  write_text(test.file("data.json"), R"({"drafts": []})");
  EXPECT_EQ(open_store(test)->get("drafts"), json::parse("[1, 2]"));
}

// ---- writing ----

TEST(StoreSave, WritesTheWholeMapPrettyPrintedWithMode0600InFoldersOf0700) {
  TestApp test;
  // The name contains a folder, so both the data folder and `deep` have to be created by the save.
  auto store = open_store(test, "deep/data.json");
  // Keys are set in reverse order, in the map and in the nested object, to show that the file
  // sorts both.
  store->set("b", json::parse(R"({"z": 1, "a": [true, null]})"));
  store->set("a", "text");
  ASSERT_TRUE(store->save().ok());
  EXPECT_EQ(read_text(test.file("deep/data.json")),
            "{\n  \"a\": \"text\",\n  \"b\": {\n    \"a\": [\n      true,\n      null\n    ],\n    \"z\": 1\n  }\n}");
  EXPECT_EQ(mode_of(test.file("deep/data.json")), 0600u);
  EXPECT_EQ(mode_of(test.folder()), 0700u);
  EXPECT_EQ(mode_of(test.folder() + "/deep"), 0700u);
  // The prefix ends in a dot, so data.json itself does not match but any file named after it does.
  EXPECT_EQ(files_starting(test.folder() + "/deep", "data.json.").size(), 0u) << "no temporary file stays";
}

// The file is written from pieces kept per value and per array element;
// whatever the history of changes, it must read exactly as dump(2).
TEST(StoreSave, TheFileIsExactlyTheTwoSpaceDumpAfterAnyRunOfChanges) {
  TestApp test;
  auto store = open_store(test);
  json mirror = json::object();
  // Saves and compares after each single change. Pieces of text are kept from one write to the
  // next, so a stale piece shows only when a save follows an earlier one. The mirror takes its
  // copy before the value is moved into the store.
  auto set = [&](const std::string& key, json value) {
    mirror[key] = value;
    store->set(key, std::move(value));
    ASSERT_TRUE(store->save().ok());
    EXPECT_EQ(read_text(test.file("data.json")), mirror.dump(2)) << "after setting " << key;
  };
  // The body grows with n, so the text of two elements differs and a piece reused for the wrong
  // element is noticed. The accented letter, newline and quote exercise escaping, and the inner
  // list holds n and null.
  auto element = [](int n) { return json({{"id", n}, {"body", std::string(n, 'x') + "\u00e9\n\""}, {"list", {n, {}}}}); };
  set("list", json::array());
  set("list", {element(1)});
  set("list", {element(1), element(2), element(3)});
  set("list", {element(1), element(3)});                         // one removed
  set("list", {element(1), element(4), element(3), element(5)});  // one put in, one appended
  set("list", {element(5), element(1)});                         // reordered
  set("a key \"quoted\"", {{"nested", {{"deep", json::array({json::object(), json::array()})}}}});
  set("number", 1.5);
  set("empty", json::object());
  // Removing a key must also drop its kept text and leave the commas between the remaining keys
  // right.
  std::dynamic_pointer_cast<casement::store::FileStore>(store)->erase("number");
  mirror.erase("number");
  ASSERT_TRUE(store->save().ok());
  EXPECT_EQ(read_text(test.file("data.json")), mirror.dump(2));
}

// Element edits re-encode one element and keep the rest of the array's text.
TEST(StoreSave, ElementEditsKeepTheFileExactlyTheTwoSpaceDump) {
  TestApp test;
  auto store = open_store(test);
  json mirror = json::object();
  // The test for an object comes first because value() throws on anything else. An element without
  // an id counts as 0 and so matches none of the ids used here.
  auto id_is = [](int n) { return [n](const json& element) { return element.is_object() && element.value("id", 0) == n; }; };
  auto element = [](int n, const char* body) { return json({{"id", n}, {"body", body}, {"list", {n, {}}}}); };
  auto written = [&](const char* after) {
    ASSERT_TRUE(store->save().ok());
    EXPECT_EQ(read_text(test.file("data.json")), mirror.dump(2)) << "after " << after;
  };
  // The key does not exist yet; the edit creates the array with this one element.
  ASSERT_TRUE(store->put_element("list", element(1, "a"), id_is(1)).ok());
  mirror["list"] = {element(1, "a")};
  written("putting into a missing key");
  ASSERT_TRUE(store->put_element("list", element(2, "b\u00e9\n\""), id_is(2)).ok());
  ASSERT_TRUE(store->put_element("list", element(3, "c"), id_is(3)).ok());
  // Id 2 sits between 1 and 3 and must be replaced there, while an element that matches nothing is
  // appended.
  ASSERT_TRUE(store->put_element("list", element(2, "replaced"), id_is(2)).ok());
  mirror["list"] = {element(1, "a"), element(2, "replaced"), element(3, "c")};
  written("appending and replacing in place");
  // Removes ids 1 and 3, which covers the first and the last position at once. The lookup by "id"
  // on a const value requires that every element has that key.
  ASSERT_TRUE(store->erase_elements("list", [](const json& e) { return e["id"] != 2; }).ok());
  mirror["list"] = {element(2, "replaced")};
  written("removing all but one");
  ASSERT_TRUE(store->erase_elements("list", [](const json&) { return true; }).ok());
  mirror["list"] = json::array();
  written("removing every element");
  ASSERT_TRUE(store->put_element("list", element(4, "d"), id_is(4)).ok());
  // Removing from a missing key succeeds and leaves an empty array under it, as the mirror expects
  // below.
  ASSERT_TRUE(store->erase_elements("gone", [](const json&) { return true; }).ok());
  mirror["list"] = {element(4, "d")};
  mirror["gone"] = json::array();
  written("putting into an emptied array and removing from a missing key");

  store->set("text", "not an array");
  mirror["text"] = "not an array";
  // Element edits need an array. On any other value they fail and change nothing, which the
  // comparison after the save confirms.
  EXPECT_FALSE(store->put_element("text", element(5, "e"), id_is(5)).ok());
  EXPECT_FALSE(store->erase_elements("text", [](const json&) { return true; }).ok());
  written("refused edits of a value that is not an array");
}

TEST(StoreSet, AnnouncesTheChangeToPagesAndWritesOnItsOwnAfterTheLastChange) {
  TestApp test;
  std::mutex mutex;
  std::vector<json> events;
  test.app().listen("store://change", [&](const casement::Event& event) {
    std::lock_guard lock(mutex);
    events.push_back(json::parse(event.payload));
  });
  auto store = open_store(test);
  store->set("k", json::parse("[1]"));
  store->set("k", json::parse("[1, 2]"));
  // The condition never matches, so 3 is appended to [1, 2].
  ASSERT_TRUE(store->put_element("k", 3, [](const json&) { return false; }).ok());
  {
    std::lock_guard lock(mutex);
    // Checked right after the calls without waiting, so a change has to be announced before set or
    // put_element returns.
    ASSERT_EQ(events.size(), 3u);
    // The resource id is taken from the first event because its number is not fixed; what counts
    // is that it stays the same between events.
    EXPECT_EQ(events[1], json({{"path", test.file("data.json")},
                               {"resourceId", events[0]["resourceId"]},
                               {"key", "k"},
                               {"value", json::parse("[1, 2]")},
                               {"exists", true}}));
    EXPECT_TRUE(events[1]["resourceId"].is_number_unsigned());
    EXPECT_EQ(events[2]["value"], json::parse("[1, 2, 3]")) << "an element edit announces the whole array";
  }
  // No save is called in this test; the text can reach the file only by the delayed write, hence
  // the polling.
  EXPECT_TRUE(eventually([&] { return read_text(test.file("data.json")) == "{\n  \"k\": [\n    1,\n    2,\n    3\n  ]\n}"; }));
}

// A write that the test holds before its rename.
class GatedFileSystem : public casement::store::FileSystem {
 public:
  int rename(const char* from, const char* to) override {
    std::unique_lock lock(mutex_);
    // Counted before the wait, so wait_for_writes can return while this write is still held.
    // Waiting releases the mutex, which lets open_gate take it; the condition guards against
    // spurious wake-ups.
    ++writes_started_;
    changed_.notify_all();
    changed_.wait(lock, [&] { return open_; });
    return FileSystem::rename(from, to);
  }
  // Blocks until at least this many writes have reached their rename, whether or not they have
  // finished.
  void wait_for_writes(int count) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return writes_started_ >= count; });
  }
  int writes_started() {
    std::lock_guard lock(mutex_);
    return writes_started_;
  }
  // The gate stays open from then on, so later renames pass without a stop.
  void open_gate() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_, like open_. It counts renames that were reached, not ones that succeeded.
  int writes_started_ = 0;
  bool open_ = false;
};

TEST(StoreSave, ReplacesThePendingDelayedWrite) {
  auto fs = std::make_shared<GatedFileSystem>();
  TestApp test(fs);
  auto store = open_store(test);
  store->set("k", 1);
  auto file_store = std::dynamic_pointer_cast<casement::store::FileStore>(store);
  ASSERT_TRUE(file_store);
  ASSERT_TRUE(file_store->write_pending());
  // Runs on its own thread because save blocks in the held rename, and this thread must stay free
  // to look at the store and open the gate.
  std::thread saver([&] { EXPECT_TRUE(store->save().ok()); });
  fs->wait_for_writes(1);
  // The save's own write has started: the delayed one is gone already.
  EXPECT_FALSE(file_store->write_pending());
  // Has to come before the join, since the saver cannot finish while the gate is closed.
  fs->open_gate();
  saver.join();
  EXPECT_FALSE(file_store->write_pending());
  // One rename in total: the delayed write was replaced by the save and did not run beside it.
  EXPECT_EQ(fs->writes_started(), 1);
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", 1}}));
}

TEST(StoreExit, WritesEveryOpenStoreOnceMore) {
  auto fs = std::make_shared<FailingFileSystem>();
  TestApp test(fs);
  // Set before any change, so neither a delayed write nor the save below can reach the disk until
  // heal.
  fs->write_error = ENOSPC;
  auto first = open_store(test, "first.json");
  auto second = open_store(test, "second.json");
  first->set("k", "one");
  second->set("k", "two");
  // Only the first store is saved by hand. Both must be in their files after exit, whether an
  // earlier save failed or none was asked for.
  EXPECT_FALSE(first->save().ok());
  fs->heal();
  test.exit();
  EXPECT_EQ(json::parse(read_text(test.file("first.json"))), json({{"k", "one"}}));
  EXPECT_EQ(json::parse(read_text(test.file("second.json"))), json({{"k", "two"}}));
}

// A kernel may take less than it was given; every call here takes at most
// `limit` bytes, cutting pieces anywhere, and is interrupted once first.
class ShortWritesFileSystem : public casement::store::FileSystem {
 public:
  std::size_t limit = 7;
  long writev(int fd, const iovec* pieces, int count) override {
    // Fails once without taking any byte, so the caller has to repeat the same pieces and not skip
    // them.
    if (!interrupted_) {
      interrupted_ = true;
      errno = EINTR;
      return -1;
    }
    // Gathers at most `limit` bytes across the pieces. Two pieces of five bytes with a limit of 7
    // give all of the first and two bytes of the second, so the caller must go on from the middle
    // of a piece.
    std::string bytes;
    for (int i = 0; i < count && bytes.size() < limit; ++i) {
      bytes.append(static_cast<const char*>(pieces[i].iov_base), std::min(pieces[i].iov_len, limit - bytes.size()));
    }
    iovec one{bytes.data(), bytes.size()};
    return FileSystem::writev(fd, &one, 1);
  }

 private:
  bool interrupted_ = false;
};

TEST(StoreSave, ShortAndInterruptedWritesStillWriteTheWholeFile) {
  TestApp test(std::make_shared<ShortWritesFileSystem>());
  auto store = open_store(test);
  json list = json::array();
  // Text lengths run from 0 to 12, so the seven-byte cuts fall at changing places within the
  // elements.
  for (int i = 0; i < 3000; ++i) list.push_back({{"n", i}, {"text", std::string(i % 13, 'x')}});
  store->set("list", list);
  ASSERT_TRUE(store->save().ok());
  EXPECT_EQ(read_text(test.file("data.json")), json({{"list", list}}).dump(2));
}

// ---- failures ----

struct FailureCase {
  const char* name;
  // Names the error switch that a row turns on, so one test body serves every step of a write.
  std::atomic<int> FailingFileSystem::*call;
  int error;
  const char* message_part;
};

class StoreWriteFailure : public testing::TestWithParam<FailureCase> {};

TEST_P(StoreWriteFailure, FailsWithTheReasonKeepsTheChangeAndTheNextSaveWritesIt) {
  const auto& row = GetParam();
  auto fs = std::make_shared<FailingFileSystem>();
  TestApp test(fs);
  auto store = open_store(test);
  store->set("k", "before");
  // Puts a good file on disk before the fault is switched on; without it the check that the old
  // file stays whole would have nothing to compare.
  ASSERT_TRUE(store->save().ok());

  (*fs).*row.call = row.error;
  store->set("k", "after");
  auto saved = store->save();
  ASSERT_FALSE(saved.ok());
  // The message must hold both the action that failed and the system's reason for it.
  EXPECT_NE(saved.error().message.find(row.message_part), std::string::npos) << saved.error().message;
  EXPECT_NE(saved.error().message.find(std::strerror(row.error)), std::string::npos) << saved.error().message;
  EXPECT_EQ(store->get("k"), json("after"));
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", "before"}})) << "the old file stays whole";
  EXPECT_EQ(files_starting(test.folder(), "data.json.").size(), 0u) << "no temporary file stays";

  fs->heal();
  ASSERT_TRUE(store->save().ok());
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", "after"}}));
}

// The rows follow a write through its steps: creating the new file, writing, flushing, renaming. A
// failure at any of them must leave the old file in place and clear away the temporary one.
INSTANTIATE_TEST_SUITE_P(
    Rows, StoreWriteFailure,
    testing::Values(FailureCase{"read_only_folder", &FailingFileSystem::create_error, EROFS, "cannot write"},
                    FailureCase{"full_disk", &FailingFileSystem::write_error, ENOSPC, "cannot write"},
                    FailureCase{"flush_fails", &FailingFileSystem::fsync_error, EIO, "cannot write"},
                    FailureCase{"rename_fails", &FailingFileSystem::rename_error, EACCES, "cannot write"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(StoreWriteFailure, AFolderThatCannotBeCreatedFailsTheSaveUntilItCan) {
  auto fs = std::make_shared<FailingFileSystem>();
  TestApp test(fs);
  // May be set before the open, because opening creates no folder; the save is the first to need
  // one.
  fs->mkdir_error = EACCES;
  auto store = open_store(test);
  store->set("k", 1);
  auto saved = store->save();
  ASSERT_FALSE(saved.ok());
  EXPECT_EQ(saved.error().message, "cannot create the folder " + test.folder() + ": Permission denied");
  fs->heal();
  // No further save is made, so the file can only come from the write at exit or a delayed one
  // after the heal.
  test.exit();
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", 1}}));
}

// A file nested a million levels deep, and one just past the store's limit
// (the map is the first level); the writer would recurse once a level.
std::string nested(std::size_t levels) {
  // The outer map counts as one level, so nested(3) gives {"drafts": [[]]}. The argument must be
  // at least 2: with 1 the key has no value, and with 0 the unsigned subtraction wraps.
  return "{\"drafts\": " + std::string(levels - 1, '[') + std::string(levels - 1, ']') + "}";
}

TEST(StoreUnreadableFile, ReadsAsEmptyAndIsSetAsideBeforeTheFirstWrite) {
  // Covers text cut off midway, valid JSON that is not an object, bytes that are not UTF-8, and
  // two files that are well formed but too deep.
  for (std::string content : {std::string("{\"drafts\": ["), std::string("[1, 2]"), std::string("\xff\xfe"),
                              nested(1'000'000), nested(casement::store::max_file_depth + 1)}) {
    TestApp test;
    write_text(test.file("data.json"), content);
    auto store = open_store(test);
    EXPECT_EQ(store->get("drafts"), std::nullopt);
    EXPECT_EQ(files_starting(test.folder(), "data.json.unreadable-").size(), 0u) << "reading sets nothing aside";
    store->set("k", 1);
    ASSERT_TRUE(store->save().ok());
    auto aside = files_starting(test.folder(), "data.json.unreadable-");
    // Shows just the start on failure, as the deepest file is about two million characters long.
    ASSERT_EQ(aside.size(), 1u) << content.substr(0, 40);
    // Compared byte for byte, so the content is kept as it was found even when it cannot be
    // parsed.
    EXPECT_EQ(read_text(aside[0]), content);
    EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", 1}}));
    ASSERT_TRUE(store->save().ok());
    EXPECT_EQ(files_starting(test.folder(), "data.json.unreadable-").size(), 1u) << "set aside once";
  }
}

TEST(StoreUnreadableFile, AFileAtTheDepthLimitIsReadAndWrittenBack) {
  TestApp test;
  // One level less than the last file of the test above, which fixes the limit as inclusive.
  const std::string content = nested(casement::store::max_file_depth);
  write_text(test.file("data.json"), content);
  auto store = open_store(test);
  ASSERT_TRUE(store->get("drafts").has_value());
  ASSERT_TRUE(store->save().ok());
  // Compared as values, since the store writes its own layout and not the single line it read.
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json::parse(content));
  EXPECT_EQ(files_starting(test.folder(), "data.json.unreadable-").size(), 0u);
}

// The real calls, each logged; after every call the store's file is checked
// to be there. Without hard links, link fails as on such a file system.
class WatchedFileSystem : public casement::store::FileSystem {
 public:
  explicit WatchedFileSystem(bool links) : links_(links) {}
  // While it is empty nothing is logged or checked, which keeps the calls made during set-up out
  // of the count.
  std::string watched;  // the path to watch, once set
  std::vector<std::string> calls;
  int missing_after = 0;  // calls after which the watched file was gone

  // The real call is an argument and therefore finishes before log runs, so the check sees the
  // state that the call left behind. The other overrides work the same way.
  int open(const char* path, int flags, unsigned mode) override { return log("open", path, FileSystem::open(path, flags, mode)); }
  int rename(const char* from, const char* to) override { return log("rename", to, FileSystem::rename(from, to)); }
  int link(const char* from, const char* to) override {
    if (!links_) {
      errno = EPERM;
      return log("link", to, -1);
    }
    return log("link", to, FileSystem::link(from, to));
  }
  int unlink(const char* path) override { return log("unlink", path, FileSystem::unlink(path)); }

 private:
  // Passes the result through unchanged, so the store behaves as it would without the log.
  int log(const char* call, const char* path, int result) {
    if (watched.empty()) return result;
    calls.push_back(std::string(call) + " " + path);
    if (!std::filesystem::exists(watched)) ++missing_after;
    return result;
  }
  bool links_;
};

TEST(StoreUnreadableFile, IsKeptAsideWithTheStoreFileInPlaceThroughout) {
  // Runs both ways of setting a file aside: by a hard link, and by whatever the store falls back
  // to when link fails.
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "hard links" : "no hard links");
    auto fs = std::make_shared<WatchedFileSystem>(links);
    TestApp test(fs);
    write_text(test.file("data.json"), "[\"unreadable\"]");
    auto store = open_store(test);
    // Set after the open and while the file exists, so a count above zero can only mean that a
    // later call removed it.
    fs->watched = test.file("data.json");
    store->set("k", 1);
    ASSERT_TRUE(store->save().ok());
    EXPECT_EQ(fs->missing_after, 0) << testing::PrintToString(fs->calls);
    // A rename onto the store file replaces it in one step, while an unlink would leave a moment
    // without any file.
    for (const auto& call : fs->calls) EXPECT_NE(call, "unlink " + test.file("data.json"));
    auto aside = files_starting(test.folder(), "data.json.unreadable-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(read_text(aside[0]), "[\"unreadable\"]");
    EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", 1}}));
  }
}

TEST(StoreReload, WritesChangesNotYetWrittenBeforeReadingTheFile) {
  auto fs = std::make_shared<FailingFileSystem>();
  TestApp test(fs);
  auto store = std::dynamic_pointer_cast<casement::store::FileStore>(open_store(test));
  ASSERT_TRUE(store);
  store->set("k", "unwritten");
  // Reading first would lose "unwritten"; the reload has to write it and then read it back.
  ASSERT_TRUE(store->reload().ok());
  EXPECT_EQ(store->get("k"), json("unwritten"));
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"k", "unwritten"}}));

  // Nothing pending: the file's own changes are read.
  write_text(test.file("data.json"), R"({"k": "outside"})");
  ASSERT_TRUE(store->reload().ok());
  EXPECT_EQ(store->get("k"), json("outside"));

  // A write that fails keeps the map and says why.
  fs->write_error = ENOSPC;
  store->set("k", "kept");
  auto reloaded = store->reload();
  ASSERT_FALSE(reloaded.ok());
  EXPECT_NE(reloaded.error().message.find(std::strerror(ENOSPC)), std::string::npos) << reloaded.error().message;
  EXPECT_EQ(store->get("k"), json("kept"));
  fs->heal();
  // The change that could not be written is still pending, so this reload writes it. Had the
  // failure cleared it, the file's "outside" would return here.
  ASSERT_TRUE(store->reload().ok());
  EXPECT_EQ(store->get("k"), json("kept"));
}

TEST(StoreSetAside, KeepsTheCurrentContentInANewFileBesideEachTime) {
  TestApp test;
  auto store = open_store(test);
  store->set("drafts", "not a list");
  // Two calls in quick succession may fall within the same second, so the time in the name is not
  // enough to keep them apart.
  auto first = store->set_aside();
  auto second = store->set_aside();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first.value(), second.value());
  // rfind with position 0 tests for a prefix. The 2 is the first digit of the year in the time
  // that follows the fixed part.
  EXPECT_EQ(first.value().rfind(test.file("data.json.unreadable-2"), 0), 0u) << first.value();
  // The value was set without a save, so the copy has to include changes held in memory.
  EXPECT_EQ(json::parse(read_text(second.value())), json({{"drafts", "not a list"}}));
}

// ---- page commands ----

struct Answer {
  // Tells how to read `value`: the command's result when true, the error when false. A call that
  // is not answered in time leaves it false.
  bool ok = false;
  json value;
};

// A page's call; waits for the answer, which may come from a worker thread.
Answer call(TestApp& test, std::string name, json args) {
  std::promise<Answer> answered;
  casement::CommandCall command{std::move(name), std::move(args), "main", casement::LocalPage{},
                                casement::Responder([&](bool ok, json value) {
                                  answered.set_value({ok, std::move(value)});
                                })};
  // True means that the command name is known; the result itself arrives through the responder,
  // possibly later and from another thread.
  EXPECT_TRUE(test.plugin().handle(test.app(), command)) << command.name;
  auto answer = answered.get_future();
  if (answer.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
    ADD_FAILURE() << command.name << " was not answered";
    return {};
  }
  return answer.get();
}

TEST(StorePageCommands, ReachTheSameStoreAsNativeCode) {
  TestApp test;
  auto native = open_store(test);
  native->set("native", 1);

  auto rid = call(test, "create_store", {{"path", "data.json"}});
  ASSERT_TRUE(rid.ok);
  // get_store finds a store that is already open and answers with the same id; for other.json,
  // which nobody opened, it answers null and does not open it.
  EXPECT_EQ(call(test, "get_store", {{"path", "data.json"}}).value, rid.value);
  EXPECT_EQ(call(test, "get_store", {{"path", "other.json"}}).value, nullptr);
  json id = {{"rid", rid.value}};

  EXPECT_TRUE(call(test, "set", {{"rid", rid.value}, {"key", "page"}, {"value", {1, 2}}}).ok);
  EXPECT_EQ(native->get("page"), json({1, 2}));
  // The answer pairs the value with whether the key exists, so a stored null can be told from a
  // missing key.
  EXPECT_EQ(call(test, "get", {{"rid", rid.value}, {"key", "native"}}).value, json({1, true}));
  EXPECT_EQ(call(test, "get", {{"rid", rid.value}, {"key", "none"}}).value, json({nullptr, false}));
  EXPECT_EQ(call(test, "has", {{"rid", rid.value}, {"key", "page"}}).value, true);
  EXPECT_EQ(call(test, "keys", id).value, json({"native", "page"}));
  EXPECT_EQ(call(test, "values", id).value, json({1, {1, 2}}));
  EXPECT_EQ(call(test, "entries", id).value, json::array({json::array({"native", 1}), json::array({"page", {1, 2}})}));
  EXPECT_EQ(call(test, "length", id).value, 2);
  EXPECT_EQ(call(test, "delete", {{"rid", rid.value}, {"key", "native"}}).value, true);
  // The second delete of the same key answers false, as nothing was left to remove.
  EXPECT_EQ(call(test, "delete", {{"rid", rid.value}, {"key", "native"}}).value, false);
  EXPECT_TRUE(call(test, "save", id).ok);
  EXPECT_EQ(json::parse(read_text(test.file("data.json"))), json({{"page", {1, 2}}}));

  native->set("unsaved", true);
  EXPECT_TRUE(call(test, "reload", id).ok);
  EXPECT_EQ(native->get("unsaved"), json(true)) << "a change not yet written is written, not dropped";
  // The reload before has written the pending change, so nothing is waiting to overwrite this
  // outside content when the next reload reads it.
  write_text(test.file("data.json"), R"({"outside": 1})");
  EXPECT_TRUE(call(test, "reload", id).ok);
  EXPECT_EQ(call(test, "keys", id).value, json({"outside"})) << "reload reads the file again";
  EXPECT_TRUE(call(test, "clear", id).ok);
  EXPECT_EQ(call(test, "length", id).value, 0);
}

TEST(StorePageCommands, RefuseFileNamesOutsideTheDataFolderAndBadArguments) {
  TestApp test;
  // An absolute path, a parent at the start, a parent after a folder, an empty part, a dot part
  // and an empty name. All get the same message, and none is normalised into an accepted name.
  for (const char* path : {"/etc/passwd", "../x.json", "a/../../x.json", "a//b.json", "./x.json", ""}) {
    auto answer = call(test, "create_store", {{"path", path}});
    EXPECT_FALSE(answer.ok) << path;
    EXPECT_EQ(answer.value,
              "invalid args `path` for command `create_store`: a store file name is relative to the data folder, "
              "without . or .. parts");
  }
  EXPECT_EQ(call(test, "create_store", json::object()).value,
            "invalid args `path` for command `create_store`: command create_store missing required key path");
  // No store has been opened in this test so far, so the complaint about `key` shows that its type
  // is checked before the id is looked up.
  EXPECT_EQ(call(test, "set", {{"rid", 1}, {"key", 5}}).value,
            "invalid args `key` for command `set`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(call(test, "get", {{"rid", 99}, {"key", "k"}}).value, "no store has the resource id 99");
  // A number sent as text is refused and not converted.
  EXPECT_EQ(call(test, "get", {{"rid", "1"}, {"key", "k"}}).value,
            "invalid args `rid` for command `get`: expected a resource id");
  // These forms are used for temporary files and for files set aside, so a store under such a name
  // could collide with them. What matters is the ending .tmp, also inside a folder; data.tmp.json
  // below is accepted.
  for (const char* path : {"data.json.tmp", "a/b.tmp", "data.json.unreadable-20261215T101500Z"}) {
    auto answer = call(test, "create_store", {{"path", path}});
    EXPECT_FALSE(answer.ok) << path;
    EXPECT_NE(answer.value.get<std::string>().find("the store keeps for its own files"), std::string::npos)
        << answer.value;
    EXPECT_FALSE(call(test, "get_store", {{"path", path}}).ok) << path;
  }
  EXPECT_TRUE(call(test, "create_store", {{"path", "data.tmp.json"}}).ok);

  auto rid = call(test, "create_store", {{"path", "data.json"}}).value;
  json deep = nullptr;
  // Starts from null at depth 0 and adds one array around it per turn, so the result is nested
  // exactly max_value_depth levels. json::array makes sure that a single element is wrapped and
  // not copied.
  for (std::size_t i = 0; i < casement::store::max_value_depth; ++i) deep = json::array({std::move(deep)});
  EXPECT_TRUE(call(test, "set", {{"rid", rid}, {"key", "deep"}, {"value", deep}}).ok) << "at the limit";
  deep = json::array({std::move(deep)});
  auto refused = call(test, "set", {{"rid", rid}, {"key", "deeper"}, {"value", deep}});
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.value, "invalid args `value` for command `set`: expected a value nested at most " +
                               std::to_string(casement::store::max_value_depth) + " levels deep");
  // The refusal comes before any change, so the key must not exist afterwards.
  EXPECT_EQ(call(test, "has", {{"rid", rid}, {"key", "deeper"}}).value, false);
  // Ties the two limits together: a value at max_value_depth plus the map around it must still fit
  // max_file_depth, or the file would count as unreadable on reload.
  EXPECT_TRUE(call(test, "save", {{"rid", rid}}).ok);
  EXPECT_TRUE(call(test, "reload", {{"rid", rid}}).ok);
  EXPECT_EQ(call(test, "has", {{"rid", rid}, {"key", "deep"}}).value, true) << "the deepest value reads back";

  // Built by hand because the helper call expects handle to know the command and then waits for an
  // answer.
  casement::CommandCall unknown{"drop", json::object(), "main", casement::LocalPage{},
                                casement::Responder([](bool, json) {})};
  EXPECT_FALSE(test.plugin().handle(test.app(), unknown));
}

}  // namespace
