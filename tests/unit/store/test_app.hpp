/*
 * Lets a test run the store plug-in in a host against a throwaway data folder, with disk errors
 * switched on at will. Building a TestApp creates the folder, exports it as XDG_DATA_HOME and only
 * then builds the plug-in with the file system it was handed. The test acts through app() or
 * plugin() and checks the disk with the free helpers. A test that keeps its own pointer to a
 * FailingFileSystem can change the errors while the app lives. The environment variable belongs to
 * the whole process, so the TestApp built last decides its value.
 */
#pragma once
// An application with the store plug-in and no event loop, its data folder in
// a temporary folder, and a file system whose single calls can be made to fail.

#include <casement/app.hpp>
#include <casement/testing/plugin_host.hpp>
#include <store/file_system.hpp>
#include <store/store.hpp>

#include <fcntl.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace store_test {

class TempFolder {
 public:
  TempFolder() {
    // mkdtemp overwrites the six X characters in place, so it needs this writable string; the path
    // it returns points into it and is copied to path_.
    std::string pattern = (std::filesystem::temp_directory_path() / "store-test-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() { std::filesystem::remove_all(path_); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The real calls, except those set to fail with an error number.
class FailingFileSystem : public casement::store::FileSystem {
 public:
  // Zero lets the call through; any other value is the errno that the call reports.
  std::atomic<int> mkdir_error = 0;
  std::atomic<int> create_error = 0;  // opening a file for writing
  std::atomic<int> write_error = 0;
  std::atomic<int> fsync_error = 0;
  std::atomic<int> rename_error = 0;

  void heal() {
    // Five separate stores, rename_error first, so a call on another thread may see some errors
    // cleared and others still set.
    mkdir_error = create_error = write_error = fsync_error = rename_error = 0;
  }

  int open(const char* path, int flags, unsigned mode) override {
    // Opens without O_CREAT go through, so reading existing files still works while create_error
    // is set.
    if ((flags & O_CREAT) && create_error) return fail(create_error);
    return FileSystem::open(path, flags, mode);
  }
  long writev(int fd, const iovec* pieces, int count) override {
    if (write_error) return fail(write_error);
    return FileSystem::writev(fd, pieces, count);
  }
  int fsync(int fd) override { return fsync_error ? fail(fsync_error) : FileSystem::fsync(fd); }
  int mkdir(const char* path, unsigned mode) override {
    return mkdir_error ? fail(mkdir_error) : FileSystem::mkdir(path, mode);
  }
  int rename(const char* from, const char* to) override {
    return rename_error ? fail(rename_error) : FileSystem::rename(from, to);
  }

 private:
  static int fail(int error) {
    errno = error;
    return -1;
  }
};

inline constexpr const char* identifier = "com.example.store-test";

// The data folder is set before the plug-in starts.
class DataHome {
 public:
  // folder_ is already constructed when this body runs, and the 1 replaces any value the variable
  // had.
  DataHome() { setenv("XDG_DATA_HOME", folder_.path().c_str(), 1); }
  const std::string& path() const { return folder_.path(); }

 private:
  TempFolder folder_;
};

class TestApp {
 public:
  explicit TestApp(std::shared_ptr<casement::store::FileSystem> fs = nullptr)
      : host_(casement::testing::context_with_identifier(identifier), store_plugin(std::move(fs))) {}

  casement::AppHandle& app() { return host_.app(); }
  casement::Plugin& plugin() { return host_.plugin(); }
  std::string folder() const { return data_.path() + "/" + identifier; }
  std::string file(const std::string& name) const { return folder() + "/" + name; }
  const std::string& data_home() const { return data_.path(); }
  // The application exiting: every plug-in's exit hook.
  void exit() { host_.exit(); }

 private:
  static std::vector<std::unique_ptr<casement::Plugin>> store_plugin(std::shared_ptr<casement::store::FileSystem> fs) {
    std::vector<std::unique_ptr<casement::Plugin>> plugins;
    // The elements are move-only, so the vector is filled with push_back; an initializer list
    // would have to copy them.
    plugins.push_back(casement::store::Builder().file_system(std::move(fs)).build());
    return plugins;
  }

  // Must stay above host_: members are built in this order, so the variable is set before the
  // plug-in exists, and the host is destroyed before its folder is removed.
  DataHome data_;
  casement::testing::PluginHost host_;
};

inline std::string read_text(const std::string& path) {
  // A file that is missing or cannot be opened reads as an empty string, just like an empty file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void write_text(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Replaces earlier content; the temporary stream closes at the end of the statement, so the text
  // can be read back at once.
  std::ofstream(path, std::ios::binary) << text;
}

// Files in `folder` whose name starts with `prefix`.
inline std::vector<std::string> files_starting(const std::string& folder, const std::string& prefix) {
  std::vector<std::string> found;
  // directory_iterator throws on a missing folder, so that case returns an empty list here.
  if (!std::filesystem::exists(folder)) return found;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    auto name = entry.path().filename().string();
    // Searching backwards from position 0 can only hit at the start, which makes this a prefix
    // test.
    if (name.rfind(prefix, 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

}  // namespace store_test
