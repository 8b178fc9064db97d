/*
 * Covers the rules that turn untrusted download details into a place on disk: a cleaned file name,
 * a numbered variant if it is taken, the folder to save in, and whether the page may save at all.
 * The combined progress of several downloads is checked too. The functions work on the values
 * passed in, so the tests need no files, environment or network.
 */
#include <casement/downloads.hpp>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace casement::downloads {
namespace {

struct NameCase {
  const char* name;
  std::string suggested;
  std::string saved;
};

class SafeFileName : public ::testing::TestWithParam<NameCase> {};

TEST_P(SafeFileName, KeepsWhatIsSafeAndDropsTheRest) { EXPECT_EQ(GetParam().saved, safe_file_name(GetParam().suggested)); }

// Longer than the 255 bytes a name may have, so each use of it forces a cut.
const std::string long_stem(300, 'a');
// 100 three-byte characters: a cut at 255 bytes must not split one.
std::string euros(int count) {
  std::string text;
  // One euro sign in UTF-8, three bytes long.
  for (int i = 0; i < count; ++i) text += "\xE2\x82\xAC";
  return text;
}

INSTANTIATE_TEST_SUITE_P(
    , SafeFileName,
    ::testing::Values(
        NameCase{"plain", "report.pdf", "report.pdf"},
        NameCase{"unicode_kept", "Rechnung M\xC3\xA4rz.pdf", "Rechnung M\xC3\xA4rz.pdf"},
        NameCase{"slashes_become_underscores", "../../etc/passwd", "_.._etc_passwd"},
        NameCase{"backslashes_too", "..\\..\\boot.ini", "_.._boot.ini"},
        NameCase{"leading_dots_go", "...bashrc", "bashrc"},
        NameCase{"hidden_file", ".profile", "profile"},
        NameCase{"dot_dot", "..", std::string(plain_name)},
        NameCase{"empty", "", std::string(plain_name)},
        NameCase{"only_spaces_and_dots", " . . ", std::string(plain_name)},
        NameCase{"spaces_trimmed", "  notes.txt \t", "notes.txt"},
        NameCase{"control_characters_removed", std::string("a\x01" "b\nc\x7F\rd\x00.txt", 13), "abcd.txt"},
        NameCase{"c1_controls_removed", "a\xC2\x85" "b.txt", "ab.txt"},
        NameCase{"direction_override_removed", "invoice\xE2\x80\xAEtxt.exe", "invoicetxt.exe"},
        NameCase{"invalid_utf8_replaced", "a\xFF\xC3(b.txt", "a__(b.txt"},
        NameCase{"overlong_encoding_replaced", "a\xC0\xAF" "b", "a__b"},
        NameCase{"long_name_keeps_extension", long_stem + ".pdf", std::string(251, 'a') + ".pdf"},
        NameCase{"long_name_without_extension", long_stem, std::string(255, 'a')},
        NameCase{"long_unicode_cut_on_a_character", euros(100), euros(85)},
        NameCase{"long_extension_is_stem", "a." + long_stem, "a." + std::string(253, 'a')}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SafeFileNameBounds, NeverGivesMoreThanTheLimitOrAnEmptyName) {
  // Inputs that cleaning would empty or that need a cut: dots alone all go, so the fallback name
  // must step in, and multi-byte characters sit both before and within an extension.
  for (const std::string& suggested : {std::string(1000, '.'), std::string(1000, '/'), euros(200) + ".txt",
                                       std::string(1000, 'x') + "." + euros(5)}) {
    auto saved = safe_file_name(suggested);
    EXPECT_LE(saved.size(), max_name_bytes);
    EXPECT_FALSE(saved.empty());
    EXPECT_EQ(std::string::npos, saved.find('/'));
    EXPECT_NE('.', saved.front());
  }
}

struct NumberCase {
  const char* name;
  std::string file;
  unsigned n;
  std::string numbered;
};

class NumberedName : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberedName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(GetParam().numbered, numbered_name(GetParam().file, GetParam().n));
}

// Number 0 is the name itself, so a loop over the numbers can begin with the unnumbered name. In
// the last row " (12)" takes 5 bytes and ".pdf" 4, which leaves 255 - 9 = 246 for the stem.
INSTANTIATE_TEST_SUITE_P(
    , NumberedName,
    ::testing::Values(NumberCase{"first_is_the_name", "report.pdf", 0, "report.pdf"},
                      NumberCase{"second", "report.pdf", 1, "report (1).pdf"},
                      NumberCase{"third", "report.pdf", 2, "report (2).pdf"},
                      NumberCase{"no_extension", "README", 1, "README (1)"},
                      NumberCase{"last_extension_only", "mail.tar.gz", 1, "mail.tar (1).gz"},
                      NumberCase{"full_length_name_cut", std::string(251, 'a') + ".pdf", 12,
                                 std::string(246, 'a') + " (12).pdf"}),
    [](const auto& row) { return std::string(row.param.name); });

// A configured folder counts only if it is absolute, and a trailing slash is dropped, so a home of
// "/" gives /Downloads with a single slash. Without an absolute home either, the result is empty,
// meaning that there is no folder.
TEST(DownloadFolder, XdgFolderElseHomeDownloads) {
  EXPECT_EQ("/data/Descargas", download_folder("/data/Descargas/", "/home/ada"));
  EXPECT_EQ("/home/ada/Downloads", download_folder("", "/home/ada/"));
  EXPECT_EQ("/home/ada/Downloads", download_folder("relative/dir", "/home/ada"));
  EXPECT_EQ("/Downloads", download_folder("", "/"));
  EXPECT_EQ("", download_folder("", ""));
  EXPECT_EQ("", download_folder("", "home"));
}

// Page and download are judged together: a service page may not save another site's file, nor
// another site's page a service file.
struct DownloadCase {
  const char* name;
  std::string page;
  std::string download;
  bool allowed;
};

class MayDownload : public ::testing::TestWithParam<DownloadCase> {};

TEST_P(MayDownload, OnlyServicePagesSaveTheirOwnDownloads) {
  const std::vector<std::string> hosts{"velto.test", "*.velto.test"};
  EXPECT_EQ(GetParam().allowed, may_download(GetParam().page, GetParam().download, hosts));
}

// A blob is judged by the origin inside its URL, so blob:null is refused. A data URL names no
// host, and the page alone decides. Hosts match on whole labels: xvelto.test lacks the dot before
// velto.test, and velto.test.other.test belongs to other.test.
INSTANTIATE_TEST_SUITE_P(
    , MayDownload,
    ::testing::Values(
        DownloadCase{"service_file", "https://velto.test/en/account/", "https://velto.test/att/1", true},
        DownloadCase{"subdomain_file", "https://velto.test/en/account/", "https://files.velto.test/a", true},
        DownloadCase{"from_subdomain_page", "https://mail.velto.test/x", "https://velto.test/a", true},
        DownloadCase{"service_blob", "https://velto.test/x", "blob:https://velto.test/5c1b-44", true},
        DownloadCase{"data", "https://velto.test/x", "data:text/plain,hi", true},
        DownloadCase{"other_site_file", "https://velto.test/x", "https://other.test/a.exe", false},
        DownloadCase{"other_site_blob", "https://velto.test/x", "blob:https://other.test/5c1b", false},
        DownloadCase{"opaque_blob", "https://velto.test/x", "blob:null/5c1b", false},
        DownloadCase{"look_alike_host", "https://velto.test/x", "https://velto.test.other.test/a", false},
        DownloadCase{"suffix_without_dot", "https://velto.test/x", "https://xvelto.test/a", false},
        DownloadCase{"file_url", "https://velto.test/x", "file:///etc/passwd", false},
        DownloadCase{"page_of_other_site", "https://other.test/x", "https://velto.test/a", false},
        DownloadCase{"page_of_other_site_data", "https://other.test/x", "data:,x", false},
        DownloadCase{"local_page", "about:blank", "data:,x", false},
        DownloadCase{"no_page", "", "https://velto.test/a", false},
        DownloadCase{"unparsable_download", "https://velto.test/x", "https://[::1", false}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(CombinedProgress, AddsTheDownloadsThatKnowTheirLength) {
  EXPECT_EQ(std::nullopt, combined_progress({}));
  EXPECT_EQ(std::nullopt, combined_progress({{500, 0}}));
  EXPECT_DOUBLE_EQ(0.25, combined_progress({{25, 100}}).value());
  // Bytes are summed, not fractions averaged: (100 + 0) / (100 + 100) = 0.5. The third download
  // has length 0, meaning unknown, so its 70 bytes are left out as well.
  EXPECT_DOUBLE_EQ(0.5, combined_progress({{100, 100}, {0, 100}, {70, 0}}).value());
  // More bytes than announced are capped at a full 1.0.
  EXPECT_DOUBLE_EQ(1.0, combined_progress({{150, 100}}).value());
}

// No folder means that the setting is absent or unusable, not that it is an empty path.
struct SettingCase {
  const char* name;
  std::string user_dirs;
  std::optional<std::string> folder;
};

void PrintTo(const SettingCase& row, std::ostream* out) { *out << row.name; }

class DownloadDirSetting : public ::testing::TestWithParam<SettingCase> {};

TEST_P(DownloadDirSetting, ReadsTheUserDirsFile) {
  EXPECT_EQ(download_dir_setting(GetParam().user_dirs, "/home/ada"), GetParam().folder);
}

// $HOME is replaced only as a whole word, so $HOMEX gives nothing. A value that comes down to the
// home folder itself counts as turned off. The quotes are required, a backslash keeps a quote
// inside the value, and the last of several assignments wins.
INSTANTIATE_TEST_SUITE_P(
    , DownloadDirSetting,
    ::testing::Values(
        SettingCase{"under_home", "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOWNLOAD_DIR=\"$HOME/Ladda ner\"\n",
                    "/home/ada/Ladda ner"},
        SettingCase{"absolute", "XDG_DOWNLOAD_DIR=\"/data/dl\"", "/data/dl"},
        SettingCase{"escaped_quote", "XDG_DOWNLOAD_DIR=\"$HOME/a\\\"b\"", "/home/ada/a\"b"},
        SettingCase{"last_one_counts", "XDG_DOWNLOAD_DIR=\"/one\"\nXDG_DOWNLOAD_DIR=\"/two\"", "/two"},
        SettingCase{"turned_off_is_home", "XDG_DOWNLOAD_DIR=\"$HOME/\"", std::nullopt},
        SettingCase{"home_alone", "XDG_DOWNLOAD_DIR=\"$HOME\"", std::nullopt},
        SettingCase{"home_prefix_of_a_variable", "XDG_DOWNLOAD_DIR=\"$HOMEX/dl\"", std::nullopt},
        SettingCase{"relative", "XDG_DOWNLOAD_DIR=\"dl\"", std::nullopt},
        SettingCase{"unquoted", "XDG_DOWNLOAD_DIR=$HOME/dl", std::nullopt},
        SettingCase{"commented_out", "#XDG_DOWNLOAD_DIR=\"/dl\"", std::nullopt},
        SettingCase{"none", "", std::nullopt}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace casement::downloads
