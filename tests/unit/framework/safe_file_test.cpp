/*
 * Exercises reading, judging and setting aside small files on a real file system. Each test works
 * in a temporary folder of its own, made before it and removed after it. The cases lead from what
 * may be opened, through what counts as readable JSON, to how a damaged file is moved out of the
 * way.
 */
#include <casement/safe_file.hpp>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using casement::JsonFile;

class SafeFile : public testing::Test {
 protected:
  void SetUp() override {
    // Process number and test name keep tests that run in parallel out of each other's folder.
    folder_ = fs::temp_directory_path() / ("safe-file-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process that died earlier may have left a folder under the same number.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& text) {
    auto path = folder_ / name;
    // The unnamed stream is destroyed at the end of this statement, so the text is written out and
    // the file closed before the path is returned.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  fs::path folder_;
};

TEST_F(SafeFile, ReadsOnlyRegularFilesOfTheSizeAsked) {
  auto fifo = (folder_ / "fifo").string();
  ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
  // A link to a device that yields bytes without end: the check must look at what the link leads
  // to.
  fs::create_symlink("/dev/zero", folder_ / "zero");
  struct Case {
    std::string path;
    bool ok;
    std::string text_or_error;
  };
  const Case cases[] = {
      {write("small", "{}"), true, "{}"},
      {(folder_ / "missing").string(), true, ""},
      {fifo, false, "not a regular file"},  // opened without waiting for a writer
      {(folder_ / "zero").string(), false, "not a regular file"},
      {folder_.string(), false, "not a regular file"},
      {write("large", std::string(101, 'x')), false, "larger than 100 bytes"},
  };
  for (const auto& c : cases) {
    auto read = casement::read_regular_file(c.path, 100);
    ASSERT_EQ(c.ok, read.ok()) << c.path;
    if (c.ok) {
      // A missing file is a success without a value, which value_or turns into the empty text of
      // its row.
      EXPECT_EQ(c.text_or_error, read.value().value_or("")) << c.path;
    } else {
      EXPECT_NE(std::string::npos, read.error().message.find(c.text_or_error)) << read.error().message;
    }
  }
}

TEST_F(SafeFile, JsonFilesDeeperThanTheLimitOrNotObjectsAreDamaged) {
  std::string deep = std::string(200000, '[') + std::string(200000, ']');
  // The object around it adds one level, so the nesting comes to exactly max_json_file_depth and
  // must still be read.
  std::string at_limit = std::string(casement::max_json_file_depth - 1, '[') +
                         std::string(casement::max_json_file_depth - 1, ']');
  struct Case {
    std::string text;
    JsonFile::State state;
  };
  const Case cases[] = {
      {R"({"windows":{"main":{"zoom":1.25}}})", JsonFile::State::read},
      {"{\"a\":" + at_limit + "}", JsonFile::State::read},
      {"{\"zoom\":1,\"a\":" + deep + "}", JsonFile::State::damaged},
      {"[1]", JsonFile::State::damaged},
      {"{torn", JsonFile::State::damaged},
      {"", JsonFile::State::missing},
  };
  for (const auto& c : cases) {
    // The deep text is about 400,000 bytes, under this limit of 1,048,576, so its depth decides
    // and not its size.
    auto file = casement::read_json_file(write("settings.json", c.text), 1 << 20);
    EXPECT_EQ(c.state, file.state) << c.text.substr(0, 40);
    if (c.state == JsonFile::State::damaged) {
      EXPECT_FALSE(file.problem.empty());
    }
  }
}

TEST_F(SafeFile, SetAsideKeepsTheBytesAndFreesThePath) {
  auto path = write("settings.json", "{torn");
  auto first = casement::set_aside_file(path);
  ASSERT_TRUE(first.ok()) << first.error().message;
  EXPECT_FALSE(fs::exists(path));
  std::ifstream kept(first.value());
  EXPECT_EQ("{torn", std::string(std::istreambuf_iterator<char>(kept), {}));
  write("settings.json", "{again");
  auto second = casement::set_aside_file(path);
  ASSERT_TRUE(second.ok());
  // A second damaged file must not overwrite the first one kept.
  EXPECT_NE(first.value(), second.value());
  EXPECT_EQ("", casement::set_aside_file(path).value());  // nothing left to set aside
}

}  // namespace
