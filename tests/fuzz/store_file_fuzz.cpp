// Fuzz target for the store's file loader. The input is the content of a
// store file, read through an in-memory file system. Invariants: no crash,
// no sanitizer report; a file the store takes in is written back as exactly
// its map pretty-printed (two spaces) and reads back as the same map; a file
// it does not take in leaves the store empty, and the first write keeps the
// file's bytes unchanged beside the store's file and replaces it with "{}".
#include "file_store.hpp"
#include "store_text.hpp"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

using nlohmann::json;

void check(bool condition) {
  if (!condition) std::abort();
}

// Files by path; descriptors by number. Folders always exist.
class MemoryFileSystem final : public casement::store::FileSystem {
 public:
  std::map<std::string, std::string> files;
  bool links = true;

  int open(const char* path, int flags, unsigned) override {
    if (flags & O_DIRECTORY) return add(path, false);
    bool exists = files.contains(path);
    if ((flags & O_CREAT) && (flags & O_EXCL) && exists) return fail(EEXIST);
    if (!(flags & O_CREAT) && !exists) return fail(ENOENT);
    if (flags & O_CREAT) files[path];
    return add(path, true);
  }
  int fstat(int fd, struct stat* status) override {
    *status = {};
    const auto& open = open_.at(fd);
    bool file = files.contains(open.path);
    status->st_mode = file ? S_IFREG : S_IFDIR;
    status->st_size = file ? static_cast<off_t>(files.at(open.path).size()) : 0;
    return 0;
  }
  long read(int fd, void* buffer, std::size_t size) override {
    auto& open = open_.at(fd);
    const std::string& content = files.at(open.path);
    std::size_t count = std::min(size, content.size() - open.offset);
    std::memcpy(buffer, content.data() + open.offset, count);
    open.offset += count;
    return static_cast<long>(count);
  }
  long writev(int fd, const iovec* pieces, int count) override {
    std::string& content = files.at(open_.at(fd).path);
    long written = 0;
    for (int i = 0; i < count; ++i) {
      content.append(static_cast<const char*>(pieces[i].iov_base), pieces[i].iov_len);
      written += static_cast<long>(pieces[i].iov_len);
    }
    return written;
  }
  int fsync(int) override { return 0; }
  int close(int fd) override { return open_.erase(fd) == 1 ? 0 : fail(EBADF); }
  int mkdir(const char*, unsigned) override { return fail(EEXIST); }
  int rename(const char* from, const char* to) override {
    auto found = files.find(from);
    if (found == files.end()) return fail(ENOENT);
    std::string content = std::move(found->second);
    files.erase(found);
    files[to] = std::move(content);
    return 0;
  }
  int link(const char* from, const char* to) override {
    if (!links) return fail(EPERM);
    if (!files.contains(from)) return fail(ENOENT);
    if (files.contains(to)) return fail(EEXIST);
    files[to] = files[from];
    return 0;
  }
  int unlink(const char* path) override { return files.erase(path) == 1 ? 0 : fail(ENOENT); }

 private:
  struct Open {
    std::string path;
    std::size_t offset = 0;
  };
  static int fail(int error) {
    errno = error;
    return -1;
  }
  int add(const char* path, bool file) {
    int fd = next_++;
    if (file) open_.emplace(fd, Open{path, 0});
    else open_.emplace(fd, Open{"", 0});
    return fd;
  }
  std::map<int, Open> open_;
  int next_ = 3;
};

const std::string store_path = "/data/app/store.json";

std::string pretty(const json& map) { return map.dump(2, ' ', false, json::error_handler_t::strict); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const auto scheduler = std::make_shared<casement::store::WriteScheduler>();
  const std::string content(reinterpret_cast<const char*>(data), size);
  auto fs = std::make_shared<MemoryFileSystem>();
  fs->files[store_path] = content;
  // A file system without hard links for half of the inputs, so that both
  // ways of keeping a file aside are run.
  fs->links = size % 2 == 0;

  auto store = casement::store::FileStore::open(store_path, 1, fs, scheduler, nullptr);
  auto taken = content.empty() ? std::optional<json>(json::object()) : casement::store::parse_file_text(content);
  check(store->length() == (taken ? taken->size() : 0));
  check(static_cast<bool>(store->write()));

  if (taken) {
    check(store->values() == [&] {
      json values = json::array();
      for (const auto& [key, value] : taken->items()) values.push_back(value);
      return values;
    }());
    const std::string& written = fs->files.at(store_path);
    check(written == pretty(*taken));
    check(fs->files.size() == 1);
    auto again = casement::store::FileStore::open(store_path, 2, fs, scheduler, nullptr);
    check(again->entries() == store->entries());
  } else {
    check(fs->files.at(store_path) == "{}");
    check(fs->files.size() == 2);
    for (const auto& [path, bytes] : fs->files) {
      if (path != store_path) check(path.starts_with(store_path + ".unreadable-") && bytes == content);
    }
  }
  return 0;
}
