/*
 * Reads files within a size limit, parses JSON within a depth limit, and moves unreadable files
 * out of the way. read_json_file joins the first two: read_regular_file delivers the text,
 * parse_json_text the value, and the outcome is a state with a message rather than an error.
 * set_aside_file is a separate step for the caller, which gives the file a new name stamped with
 * the time.
 */
#include <casement/json_depth.hpp>
#include <casement/safe_file.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <utility>

namespace casement {

namespace {

std::string failure(const std::string& path, std::string_view reason) {
  return "cannot read " + path + ": " + std::string(reason);
}

// Owns one descriptor and closes it on every return path. Copying is forbidden because two owners
// would close the same number twice; a failed open leaves a negative number, which is not closed.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

Result<std::optional<std::string>> read_regular_file(const std::string& path, std::size_t max_bytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (file.get() < 0) {
    // A missing file is no error: the result holds an empty optional, which differs from the empty
    // string of an empty file.
    if (errno == ENOENT) return std::optional<std::string>();
    return Error{failure(path, std::strerror(errno))};
  }
  struct stat status {};
  // The open descriptor is examined, not the path, so the checks hold for the very file that is
  // read even if the path is replaced meanwhile.
  if (::fstat(file.get(), &status) != 0) return Error{failure(path, std::strerror(errno))};
  if (!S_ISREG(status.st_mode)) return Error{failure(path, "not a regular file")};
  if (static_cast<unsigned long long>(status.st_size) > max_bytes) {
    return Error{failure(path, "larger than " + std::to_string(max_bytes) + " bytes")};
  }
  std::string content;
  content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[65536];
  while (true) {
    long count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0) {
      // An interrupted read, or one that has no data yet on the non-blocking descriptor, is tried
      // again.
      if (errno == EINTR || errno == EAGAIN) continue;
      return Error{failure(path, std::strerror(errno))};
    }
    if (count == 0) break;
    // The file may grow while it is read.
    if (content.size() + static_cast<std::size_t>(count) > max_bytes) {
      return Error{failure(path, "larger than " + std::to_string(max_bytes) + " bytes")};
    }
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return std::optional<std::string>(std::move(content));
}

std::optional<nlohmann::json> parse_json_text(std::string_view text, std::size_t max_depth) {
  // The parser does not recurse, but destroying, copying or writing the value does.
  if (json_text_deeper_than(text, max_depth)) return std::nullopt;
  // The arguments mean no callback and no exceptions: a syntax error comes back as a discarded
  // value, tested next.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (parsed.is_discarded()) return std::nullopt;
  return parsed;
}

JsonFile read_json_file(const std::string& path, std::size_t max_bytes) {
  JsonFile file;
  auto content = read_regular_file(path, max_bytes);
  if (!content) {
    // A file that exists but cannot be read, or is too large, is reported as damaged too, with the
    // reason in `problem`.
    file.state = JsonFile::State::damaged;
    file.problem = content.error().message;
    return file;
  }
  // Missing and empty files are treated alike: both return the JsonFile as it was constructed,
  // with no problem set.
  if (!content.value() || content.value()->empty()) return file;
  auto parsed = parse_json_text(*content.value());
  if (!parsed || !parsed->is_object()) {
    file.state = JsonFile::State::damaged;
    file.problem = "cannot read " + path + ": not a JSON object of at most " + std::to_string(max_json_file_depth) +
                   " levels";
    return file;
  }
  file.state = JsonFile::State::read;
  file.value = std::move(*parsed);
  return file;
}

Result<std::string> set_aside_file(const std::string& path) {
  const std::string base = path + ".unreadable-" + utc_file_stamp();
  // The stamp counts whole seconds, so names can collide. The first try uses the plain name, the
  // next ones add "-2" up to "-99".
  for (int attempt = 1; attempt < 100; ++attempt) {
    std::string name = attempt == 1 ? base : base + "-" + std::to_string(attempt);
    // link + unlink rather than rename: an existing name is never replaced.
    if (::link(path.c_str(), name.c_str()) == 0) {
      ::unlink(path.c_str());
      return name;
    }
    if (errno == EEXIST) continue;
    // The file is already gone; the empty name tells the caller that nothing was set aside.
    if (errno == ENOENT) return std::string();
    // No hard links here (or not for this file): a rename, which may replace.
    if (::rename(path.c_str(), name.c_str()) == 0) return name;
    return Error{"cannot set aside " + path + ": " + std::strerror(errno)};
  }
  return Error{"cannot set aside " + path + ": too many files set aside"};
}

std::string utc_file_stamp() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  char text[32];
  // The text has a fixed width of 16 characters, so names that share a prefix sort by time.
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
  return text;
}

}  // namespace casement
