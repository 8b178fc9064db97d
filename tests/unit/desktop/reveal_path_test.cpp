/*
 * Checks three separate functions. folder_to_reveal runs against a real directory tree, built
 * afresh for the test and removed after it, because its answers depend on links and on which files
 * exist. relaunch_arguments and next_restarts work on plain values and are checked with lists of
 * input and expected output.
 */
#include "opener/reveal_path.hpp"
#include <casement/command_line.hpp>
#include "process/restart_limit.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace casement::opener {
namespace {

namespace fs = std::filesystem;

// A home with Downloads (a file, a folder with a file, links out and in)
// and files outside it, in a temporary folder.
class Home {
 public:
  // root_ has to be set first, since path() and touch() build on it, and the folders have to exist
  // before touch(), because opening an ofstream creates no directories. mkdtemp writes the final
  // name over the X characters, hence the writable string.
  Home() {
    std::string pattern = (fs::temp_directory_path() / "reveal-test-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    fs::create_directories(path("Downloads/folder"));
    fs::create_directories(path(".ssh"));
    touch("Downloads/report.pdf");
    touch("Downloads/folder/inner.txt");
    touch(".ssh/id_ed25519");
    // key-link and ssh-link resolve outside Downloads and report-link resolves back into it. All
    // three look as if they were inside when only the text of the path is compared.
    fs::create_symlink(path(".ssh/id_ed25519"), path("Downloads/key-link"));
    fs::create_symlink(path(".ssh"), path("Downloads/ssh-link"));
    fs::create_symlink(path("Downloads/report.pdf"), path("Downloads/report-link"));
  }
  // remove_all deletes a symbolic link itself and does not follow it.
  ~Home() { fs::remove_all(root_); }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }
  std::string downloads() const { return path("Downloads"); }

 private:
  // The temporary stream is closed at the end of the statement, so the file is complete when
  // touch() returns.
  void touch(const std::string& relative) { std::ofstream(path(relative)) << "x"; }
  std::string root_;
};

struct RevealCase {
  const char* name;
  std::string item;    // relative to the home, or absolute as it stands
  std::string folder;  // relative to the home; empty: refused
  // Text expected right after "reveal_item_in_dir: " in the error; not looked at when a folder is
  // expected.
  std::string refusal_part;
};

// GoogleTest picks this up by argument-dependent lookup and shows the row's name instead of the
// bytes of the struct.
void PrintTo(const RevealCase& row, std::ostream* out) { *out << row.name; }

class Reveal : public testing::TestWithParam<RevealCase> {};

TEST_P(Reveal, OnlyItemsInsideDownloads) {
  Home home;
  const auto& row = GetParam();
  // "rel:Downloads/report.pdf" is passed on as "Downloads/report.pdf", "/etc/passwd" and the empty
  // text stay as they are, and "Downloads/report.pdf" gets the home's root in front.
  std::string item = row.item;  // "rel:" marks a relative path, "/" an absolute one
  if (item.starts_with("rel:")) {
    item = item.substr(4);
  } else if (!item.empty() && !item.starts_with("/")) {
    item = home.path(item);
  }
  auto folder = folder_to_reveal(item, home.downloads());
  if (row.folder.empty()) {
    // The streamed value is evaluated only when the assertion fails, which is when there is a
    // folder to read.
    ASSERT_FALSE(folder.ok()) << folder.value();
    EXPECT_NE(folder.error().message.find("reveal_item_in_dir: " + row.refusal_part), std::string::npos)
        << folder.error().message;
  } else {
    ASSERT_TRUE(folder.ok()) << folder.error().message;
    // The temporary folder may itself be reached through a link, so the expected path is resolved
    // before the comparison.
    EXPECT_EQ(folder.value(), fs::canonical(home.path(row.folder)).string());
  }
}

const std::string outside = "only items inside the Downloads folder";

// A folder is revealed in its parent: "Downloads/folder" gives "Downloads", not itself. That is
// why Downloads itself is refused, its parent being outside. ".ssh/none" does not exist but gets
// the same refusal as an existing outside file, so the answer does not tell whether such a path
// exists.
INSTANTIATE_TEST_SUITE_P(
    , Reveal,
    testing::Values(RevealCase{"file", "Downloads/report.pdf", "Downloads", ""},
                    RevealCase{"folder", "Downloads/folder", "Downloads", ""},
                    RevealCase{"folder_with_slash", "Downloads/folder/", "Downloads", ""},
                    RevealCase{"nested_file", "Downloads/folder/inner.txt", "Downloads/folder", ""},
                    RevealCase{"dot_dot_staying_inside", "Downloads/folder/../report.pdf", "Downloads", ""},
                    RevealCase{"link_staying_inside", "Downloads/report-link", "Downloads", ""},
                    RevealCase{"downloads_itself", "Downloads", "", outside},
                    RevealCase{"downloads_itself_with_slash", "Downloads/", "", outside},
                    RevealCase{"file_outside", ".ssh/id_ed25519", "", outside},
                    RevealCase{"system_file", "/etc/passwd", "", outside},
                    RevealCase{"root", "/", "", outside},
                    RevealCase{"dot_dot_escape", "Downloads/../.ssh/id_ed25519", "", outside},
                    RevealCase{"dot_dot_escape_from_folder", "Downloads/folder/../../.ssh", "", outside},
                    RevealCase{"name_starting_like_downloads", "Downloads-old/x", "", outside},
                    RevealCase{"link_to_a_file_outside", "Downloads/key-link", "", outside},
                    RevealCase{"through_a_link_to_a_folder_outside", "Downloads/ssh-link/id_ed25519", "", outside},
                    RevealCase{"missing_outside_says_only_outside", ".ssh/none", "", outside},
                    RevealCase{"missing_inside", "Downloads/none.pdf", "", "no such file or folder"},
                    RevealCase{"relative", "rel:Downloads/report.pdf", "", "path must be absolute"},
                    RevealCase{"empty", "", "", "path must be absolute"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(RevealThroughALinkedDownloadsFolder, RevealsWhatIsInsideItsTarget) {
  Home home;
  // Here the Downloads folder itself is a link. The expected result is the real folder behind it,
  // so item and folder have to be compared after resolving both.
  fs::create_symlink(home.downloads(), home.path("Downloads-link"));
  auto folder = folder_to_reveal(home.path("Downloads-link/folder/inner.txt"), home.path("Downloads-link"));
  ASSERT_TRUE(folder.ok()) << folder.error().message;
  EXPECT_EQ(folder.value(), fs::canonical(home.path("Downloads/folder")).string());
  EXPECT_FALSE(folder_to_reveal(home.path(".ssh/id_ed25519"), home.path("Downloads-link")).ok());
  EXPECT_FALSE(folder_to_reveal(home.path("Downloads/report.pdf"), home.path("Gone")).ok())
      << "no Downloads folder, nothing revealed";
  // An empty Downloads path must refuse everything, not act as a prefix that any item matches.
  EXPECT_FALSE(folder_to_reveal(home.path("Downloads/report.pdf"), "").ok());
}

TEST(Relaunch, KeepsTheProgramAndItsOptionsButNotTheLinksOfTheFirstStart) {
  using casement::relaunch_arguments;
  using Arguments = std::vector<std::string>;
  EXPECT_EQ(relaunch_arguments({"/usr/bin/velto-desktop", "velto://auth?code=secret"}),
            Arguments{"/usr/bin/velto-desktop"});
  // Both links go and the order of the rest stays. The parentheses around the expected list stop
  // the macro from splitting it at its commas.
  EXPECT_EQ(relaunch_arguments({"velto-desktop", "--verbose", "velto://auth?code=a", "velto://auth?code=b", "-x"}),
            (Arguments{"velto-desktop", "--verbose", "-x"}));
  EXPECT_EQ(relaunch_arguments({"velto-desktop"}), Arguments{"velto-desktop"});
  EXPECT_EQ(relaunch_arguments({}), Arguments{});
}

TEST(RestartLimit, ThreeRestartsAMinuteThenARefusal) {
  using casement::process::next_restarts;
  // `earlier` is the comma-separated list of past restart times and `next` the list to carry on
  // with, the new time appended; nullopt means the restart is refused.
  struct Case {
    const char* earlier;
    std::int64_t now;
    std::optional<std::string> next;
  };
  // At 103,000 the three earlier times are all less than 60,000 old, so there is no room. At
  // 160,000 the first is exactly 60,000 old and drops out, which leaves two and admits the new
  // one. 999999999 lies after `now`, so it cannot count as a recent restart.
  const Case cases[] = {
      {"", 100'000, "100000"},
      {"100000", 101'000, "100000,101000"},
      {"100000,101000", 102'000, "100000,101000,102000"},
      {"100000,101000,102000", 103'000, std::nullopt},          // a fourth within the minute
      {"100000,101000,102000", 160'000, "101000,102000,160000"},  // the first is a minute old
      {"junk,,-,101000", 102'000, "101000,102000"},               // what does not read is left out
      {"999999999", 1'000, "1000"},                               // from another boot
  };
  for (const auto& c : cases) EXPECT_EQ(c.next, next_restarts(c.earlier, c.now)) << c.earlier;
}

}  // namespace
}  // namespace casement::opener
