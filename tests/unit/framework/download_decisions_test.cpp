/*
 * Checks the decisions made around a finished, failed or leftover download: the name it is saved
 * under, the partial files that go, the notice texts and the reading of a disposition header. The
 * settling and clean-up tests run on an in-memory folder whose calls can be told to fail with a
 * chosen errno, so a full disk or a missing rename feature needs no real one. The remaining tests
 * pass plain values in and compare the result. Most are tables: a row struct holds input and
 * expected outcome, and the row's name becomes the test's name.
 */
#include "../../../framework/src/core/extras/download_files.hpp"
#include "../../../framework/src/core/extras/download_texts.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace casement::detail {
namespace {

// A folder in memory: files by path, and the errors that single calls give.
class FakeFiles : public DownloadFiles {
 public:
  // Keyed by full path. The map's sorted order is also the order in which regular_files lists
  // names, which the clean-up test relies on.
  std::map<std::string, std::string> files;
  // Consulted by held alone: a held file can still be renamed, linked over or unlinked, so sparing
  // it is up to the code under test.
  std::set<std::string> held_paths;
  int rename_error = 0;  // every exclusive rename fails so, unless it meets a file
  // Like rename_error, it shows only when the target name is free; a taken one gives EEXIST first.
  int link_error = 0;
  std::vector<std::string> calls;

  int rename_exclusive(const std::string& from, const std::string& to) override {
    calls.push_back("rename " + to);
    // Tested before the injected error, so a folder with report.pdf and ENOSYS answers EEXIST for
    // report.pdf and ENOSYS for report (1).pdf.
    if (files.count(to)) return fail(EEXIST);
    if (rename_error) return fail(rename_error);
    return move(from, to);
  }
  int link(const std::string& from, const std::string& to) override {
    calls.push_back("link " + to);
    if (files.count(to)) return fail(EEXIST);
    if (link_error) return fail(link_error);
    // Leaves the source in place, as a hard link does. Settling by link therefore needs an unlink
    // afterwards, or the temporary name would remain.
    files[to] = files[from];
    return 0;
  }
  int unlink(const std::string& path) override {
    calls.push_back("unlink " + path);
    // erase gives the number of entries removed, so 0 means that the path was not there.
    return files.erase(path) ? 0 : fail(ENOENT);
  }
  std::vector<std::string> regular_files(const std::string& folder) override {
    std::vector<std::string> names;
    for (const auto& [path, content] : files) {
      // The added slash keeps a folder that merely starts alike from matching. For /dl, substr(4)
      // turns /dl/report.pdf into report.pdf.
      if (path.starts_with(folder + "/")) names.push_back(path.substr(folder.size() + 1));
    }
    return names;
  }
  bool held(const std::string& path) override { return held_paths.count(path) > 0; }

 private:
  // Follows the system calls' convention of -1 with the reason in errno, from which the failure
  // texts expected below can be made.
  static int fail(int error) {
    errno = error;
    return -1;
  }
  // Copying before erasing would lose the file if both names were equal; rename_exclusive has
  // already refused an existing target by then.
  int move(const std::string& from, const std::string& to) {
    auto found = files.find(from);
    if (found == files.end()) return fail(ENOENT);
    files[to] = found->second;
    files.erase(from);
    return 0;
  }
};

// Lies in the same folder as the final name and has the form that is_partial_name accepts: the
// prefix and six characters.
const std::string temporary = "/dl/.download-Ab12Cd";

struct SettleCase {
  const char* name;
  std::vector<std::string> existing;  // names already in the folder
  int rename_error;
  int link_error;
  std::string saved;    // empty: nothing saved
  std::string failure;  // part of the failure text
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the row type's
// namespace. A failing test then prints the row's name instead of the struct's raw bytes.
void PrintTo(const SettleCase& row, std::ostream* out) { *out << row.name; }

class SettleDownload : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleDownload, NeverReplacesAFileAndSaysWhyItFailed) {
  const auto& row = GetParam();
  FakeFiles fs;
  // The contents differ, "new" against "old", so the checks below can tell which file ended up
  // under a name.
  fs.files[temporary] = "new";
  for (const auto& name : row.existing) fs.files["/dl/" + name] = "old";
  fs.rename_error = row.rename_error;
  fs.link_error = row.link_error;
  auto settled = settle_download(fs, temporary, "/dl", "report.pdf");
  // Checked ahead of the branch, so that it holds for failed settles as well as successful ones.
  for (const auto& name : row.existing) EXPECT_EQ("old", fs.files["/dl/" + name]) << name << " was replaced";
  if (row.saved.empty()) {
    EXPECT_FALSE(settled.name);
    EXPECT_NE(std::string::npos, settled.failure.find(row.failure)) << settled.failure;
    EXPECT_EQ("new", fs.files[temporary]) << "the caller removes the temporary file";
  } else {
    // value_or turns a missing name into a readable mismatch, and the assertion ends the test
    // before the contents are looked up.
    ASSERT_EQ(row.saved, settled.name.value_or("(none)")) << settled.failure;
    EXPECT_EQ("new", fs.files["/dl/" + row.saved]);
    EXPECT_FALSE(fs.files.count(temporary)) << "the temporary name is gone";
  }
}

// EINVAL and ENOSYS from the rename lead on to a link. ENOSPC and EACCES do not: link_error is 0
// in those rows, so a link would have succeeded, yet a failure is expected. In the last row
// report.pdf is taken, and the next name meets EINVAL from the rename and then EROFS from the
// link. The failure texts are the C library's English messages.
INSTANTIATE_TEST_SUITE_P(
    , SettleDownload,
    ::testing::Values(
        SettleCase{"free_name", {}, 0, 0, "report.pdf", ""},
        SettleCase{"taken_names_numbered", {"report.pdf", "report (1).pdf"}, 0, 0, "report (2).pdf", ""},
        SettleCase{"no_exclusive_rename_links", {}, EINVAL, 0, "report.pdf", ""},
        SettleCase{"no_exclusive_rename_links_past_taken", {"report.pdf"}, ENOSYS, 0, "report (1).pdf", ""},
        SettleCase{"full_disk", {}, ENOSPC, 0, "", "No space left on device"},
        SettleCase{"no_rights", {}, EACCES, 0, "", "Permission denied"},
        SettleCase{"link_fails_too", {}, EINVAL, EPERM, "", "Operation not permitted"},
        SettleCase{"link_on_read_only_folder", {"report.pdf"}, EINVAL, EROFS, "", "Read-only file system"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SettleDownloadNames, GivesUpAfterTheLastNumberedName) {
  FakeFiles fs;
  fs.files[temporary] = "new";
  // Takes each name that may be tried: "a" for 0, then "a (1)" up to most_numbered_names - 1. One
  // gap would let the settle succeed.
  for (unsigned n = 0; n < most_numbered_names; ++n) {
    fs.files["/dl/" + (n == 0 ? std::string("a") : "a (" + std::to_string(n) + ")")] = "old";
  }
  auto settled = settle_download(fs, temporary, "/dl", "a");
  EXPECT_FALSE(settled.name);
  EXPECT_EQ("no free file name", settled.failure);
}

struct PartialCase {
  const char* name;
  std::string file;
  bool partial;
};

void PrintTo(const PartialCase& row, std::ostream* out) { *out << row.name; }

class PartialName : public ::testing::TestWithParam<PartialCase> {};

TEST_P(PartialName, IsOnlyTheShellsOwn) { EXPECT_EQ(GetParam().partial, is_partial_name(GetParam().file)); }

// Exactly six characters must follow the prefix, so five and seven both fail, and dots or a slash
// among them do not count. One .wkdownload may follow, but not two, nor another extension.
INSTANTIATE_TEST_SUITE_P(
    , PartialName,
    ::testing::Values(PartialCase{"shells", ".download-Ab12Cd", true},
                      PartialCase{"engines", ".download-Ab12Cd.wkdownload", true},
                      PartialCase{"user_file", "download-Ab12Cd", false},
                      PartialCase{"too_short", ".download-Ab12C", false},
                      PartialCase{"too_long", ".download-Ab12Cde", false},
                      PartialCase{"with_a_name", ".download-Ab12Cd.pdf", false},
                      PartialCase{"engine_suffix_twice", ".download-Ab12Cd.wkdownload.wkdownload", false},
                      PartialCase{"other_characters", ".download-Ab/2Cd", false},
                      PartialCase{"dots", ".download-......", false},
                      PartialCase{"bare_prefix", ".download-", false},
                      PartialCase{"plain_download", "download", false}),
    [](const auto& row) { return std::string(row.param.name); });

// The lock on .download-Runs01 also protects .download-Runs01.wkdownload, which is not held
// itself. An engine file whose partner is gone, as with Left02, is still removed.
TEST(LeftPartials, GoUnlessARunningDownloadHoldsThem) {
  FakeFiles fs;
  for (std::string name : {".download-Left01", ".download-Left01.wkdownload", ".download-Left02.wkdownload",
                           ".download-Runs01", ".download-Runs01.wkdownload", "report.pdf", ".download-keep.txt"}) {
    fs.files["/dl/" + name] = "x";
  }
  // Has a matching name in another folder, so it shows that the clean-up keeps to the folder it is
  // given.
  fs.files["/elsewhere/.download-Left03"] = "x";
  fs.held_paths = {"/dl/.download-Runs01"};
  auto removed = remove_left_partials(fs, "/dl");
  EXPECT_EQ((std::vector<std::string>{".download-Left01", ".download-Left01.wkdownload",
                                      ".download-Left02.wkdownload"}),
            removed);
  for (std::string kept : {"/dl/.download-Runs01", "/dl/.download-Runs01.wkdownload", "/dl/report.pdf",
                           "/dl/.download-keep.txt", "/elsewhere/.download-Left03"}) {
    EXPECT_TRUE(fs.files.count(kept)) << kept;
  }
}

TEST(DownloadNotices, EscapeWhatGoesIntoTheBody) {
  auto done = finished_notice("Tom & Jerry <1>.pdf", "/home/ada/Downloads/Tom & Jerry <1>.pdf");
  EXPECT_EQ("Downloaded Tom & Jerry <1>.pdf", done.summary) << "the summary is plain text";
  EXPECT_EQ("/home/ada/Downloads/Tom &amp; Jerry &lt;1&gt;.pdf", done.body);
  // Text that already looks escaped is escaped again: &amp; becomes &amp;amp;, so it is displayed
  // just as it was written. Quotes stay as they are.
  EXPECT_EQ("a \"b\" 'c' &amp;amp; &lt;/b&gt;", markup_escaped("a \"b\" 'c' &amp; </b>"));
  auto failed = failed_notice("x", {"<b>bold</b> & gone", false, false});
  ASSERT_TRUE(failed);
  EXPECT_EQ("&lt;b&gt;bold&lt;/b&gt; &amp; gone", failed->body);
}

// A missing body means no notice at all, which differs from an empty reason: that one still gets a
// general text.
struct EndingCase {
  const char* name;
  Failure failure;
  std::optional<std::string> body;  // none: nothing is shown
};

void PrintTo(const EndingCase& row, std::ostream* out) { *out << row.name; }

class FailedNotice : public ::testing::TestWithParam<EndingCase> {};

TEST_P(FailedNotice, TellsFailuresButNotCancellations) {
  auto notice = failed_notice("report.pdf", GetParam().failure);
  // Has to be an assertion: the body is dereferenced below on the strength of the notice being
  // there.
  ASSERT_EQ(GetParam().body.has_value(), notice.has_value());
  if (notice) {
    EXPECT_EQ("Could not download report.pdf", notice->summary);
    EXPECT_EQ(*GetParam().body, notice->body);
  }
}

// The last flag marks a cancellation and silences the notice, unless the flag before it is set
// too: "too many downloads at once" with both set is still told.
INSTANTIATE_TEST_SUITE_P(
    , FailedNotice,
    ::testing::Values(
        EndingCase{"network_failure", {"Connection terminated unexpectedly", false, false},
                   "Connection terminated unexpectedly"},
        EndingCase{"no_reason", {"", false, false}, "the download failed"},
        EndingCase{"redirect_first_leg", {"Load request cancelled", false, true}, std::nullopt},
        EndingCase{"users_cancel", {"User cancelled the download", false, true}, std::nullopt},
        EndingCase{"shell_refused_and_cancelled", {"too many downloads at once", true, true},
                   "too many downloads at once"},
        EndingCase{"shell_reason", {"no download folder", true, false}, "no download folder"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(DownloadProgress, LineAndNotice) {
  EXPECT_EQ("Downloading 1 download", progress_line(1, std::nullopt));
  // 0.4049 is 40.49 percent and shows as 40%. Values below zero show as 0%, and an unknown
  // fraction leaves the percentage out.
  EXPECT_EQ("Downloading 3 downloads: 40%", progress_line(3, 0.4049));
  EXPECT_EQ("Downloading 2 downloads: 100%", progress_line(2, 1.0));
  EXPECT_EQ("Downloading 2 downloads: 0%", progress_line(2, -0.5));
  EXPECT_EQ("Downloading a & b.zip", progress_notice("a & b.zip").summary);
}

struct DispositionCase {
  const char* name;
  std::string header;
  bool attachment;
};

void PrintTo(const DispositionCase& row, std::ostream* out) { *out << row.name; }

class Disposition : public ::testing::TestWithParam<DispositionCase> {};

TEST_P(Disposition, IsAnAttachmentAsTheEngineReadsIt) {
  EXPECT_EQ(GetParam().attachment, is_attachment_disposition(GetParam().header));
}

// Only the leading word counts, in either case and after blanks, and it must end at a blank, a
// semicolon or the end of the text. "attachments" runs on past it, and "inline;
// filename=attachment" has the word in the wrong place.
INSTANTIATE_TEST_SUITE_P(
    , Disposition,
    ::testing::Values(DispositionCase{"bare", "attachment", true},
                      DispositionCase{"with_name", "attachment; filename=\"a.pdf\"", true},
                      DispositionCase{"upper_case", "ATTACHMENT;filename=a", true},
                      DispositionCase{"leading_blanks", " \tattachment", true},
                      DispositionCase{"space_then_parameters", "attachment filename=a", true},
                      DispositionCase{"inline", "inline; filename=attachment", false},
                      DispositionCase{"longer_word", "attachments", false},
                      DispositionCase{"prefix_only", "attach", false},
                      DispositionCase{"empty", "", false},
                      DispositionCase{"quoted", "\"attachment\"", false}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace casement::detail
