// The real file calls behind downloads, on a real folder: what the start's
// clean-up removes and what it leaves, and a settle that never replaces.
#include "../../../framework/src/linux/downloads/system_download_files.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

namespace casement::linux_backend {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh directory of its own, removed with its contents afterwards, so that no
// test sees another's files.
class Folder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "download-files-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X's in place. It therefore needs a writable
    // buffer, and root is set only after the call.
    ASSERT_NE(nullptr, mkdtemp(pattern.data()));
    root = pattern;
  }
  void TearDown() override { fs::remove_all(root); }
  std::string path(const std::string& name) const { return (root / name).string(); }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call looks.
  void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
  std::string read(const std::string& name) const {
    std::ifstream file(path(name));
    return std::string(std::istreambuf_iterator<char>(file), {});
  }
  fs::path root;
};

TEST_F(Folder, LeftPartialsGoButARunningDownloadsAndEverythingElseStay) {
  for (std::string name : {".download-Left01", ".download-Left01.wkdownload", ".download-Runs01",
                           ".download-Runs01.wkdownload", "report.pdf"}) {
    write(name, "x");
  }
  write("outside", "not the shell's");
  // Link01 and Dir001 fit the partial name pattern with their six characters; they stay because
  // they are not regular files.
  fs::create_symlink(path("outside"), path(".download-Link01"));
  fs::create_directory(path(".download-Dir001"));
  // A running download, of this process or another: its partial file locked.
  int running = open(path(".download-Runs01").c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(running, 0);
  // The lock belongs to the open descriptor, which must stay open until the first clean-up has
  // been checked.
  ASSERT_TRUE(hold_partial(running));

  auto removed = detail::remove_left_partials(system_download_files(), root.string());
  // A real directory lists its entries in no set order.
  std::sort(removed.begin(), removed.end());
  EXPECT_EQ((std::vector<std::string>{".download-Left01", ".download-Left01.wkdownload"}), removed);
  for (std::string kept : {".download-Runs01", ".download-Runs01.wkdownload", "report.pdf", ".download-Link01",
                           ".download-Dir001", "outside"}) {
    // symlink_status looks at the link itself; following it would report on its target instead.
    EXPECT_TRUE(fs::exists(fs::symlink_status(path(kept)))) << kept;
  }
  close(running);
  // The two are .download-Runs01 and its .wkdownload partner; the link and the directory are still
  // passed over.
  EXPECT_EQ(2u, detail::remove_left_partials(system_download_files(), root.string()).size())
      << "once its download ends, its files are left ones";
}

TEST_F(Folder, SettlingNeverReplacesAFile) {
  write("report.pdf", "the user's");
  write(".download-Done01", "new");
  auto settled = detail::settle_download(system_download_files(), path(".download-Done01"), root.string(),
                                         "report.pdf");
  // On failure the reason takes the name's place, so the mismatch message says what went wrong.
  ASSERT_EQ("report (1).pdf", settled.name.value_or(settled.failure));
  EXPECT_EQ("the user's", read("report.pdf"));
  EXPECT_EQ("new", read("report (1).pdf"));
  EXPECT_FALSE(fs::exists(path(".download-Done01")));
}

}  // namespace
}  // namespace casement::linux_backend
