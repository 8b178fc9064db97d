// Draft commands against a real store on the real disk: save, list and
// delete with 10 to 10,000 stored drafts of about 10 KB, beside the floor of
// writing the same bytes with a temporary file, fsync and rename ("floor"),
// and the same followed by an fsync of the folder ("floor+dir"). The store
// flushes the folder after its rename, so that the rename survives a power
// loss: floor+dir is the floor it is compared with ("save/fd"); "save/fl"
// is kept beside it.
//
//   drafts_bench [folder [largest count]]    (default: a new folder under /var/tmp, 10000)

#include "commands/draft_commands.hpp"
#include "commands/offline_draft.hpp"

#include <casement/app.hpp>
#include <casement/testing/plugin_host.hpp>
#include <store/store.hpp>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Times one call of `work` in wall time on a monotonic clock, so a change of the system time
// during a run cannot distort a figure.
double milliseconds(const std::function<void()>& work) {
  auto start = Clock::now();
  work();
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Needs at least one value. It takes the element at size / 2 of the sorted copy: index 7 of 15
// rounds, index 2 of 5, the true middle because both counts are odd. An even count would give the
// upper of the two middle values.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

long rss_kib() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // The label is six characters long; `stol` skips the blanks after it and stops at the unit, so
    // "VmRSS:   20480 kB" gives 20480.
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

// The bulk is fixed by two parts, at least 7000 bytes of HTML and 3000 of text. For a one-digit
// number the paragraph is 56 bytes, so the loop ends after 125 of them, at exactly 7000.
velto::OfflineDraftPayload draft(int number) {
  velto::OfflineDraftPayload payload;
  payload.from = "someone@velto.test";
  payload.to = {"first@example.com", "second@example.com"};
  payload.cc = std::vector<std::string>{"copy@example.com"};
  payload.subject = "Draft number " + std::to_string(number);
  std::string paragraph = "<p>Line " + std::to_string(number) + " of a draft that is long enough to matter.</p>\n";
  while (payload.html_body.value_or("").size() < 7000) payload.html_body = payload.html_body.value_or("") + paragraph;
  payload.text_body = std::string(3000, 't');
  // Drafts share 97 thread ids: number 100 falls in thread-3, as number 3 does.
  payload.thread_id = "thread-" + std::to_string(number % 97);
  return payload;
}

// Builds the whole file text in memory, so that a store of 10,000 drafts can be laid down in one
// write instead of 10,000 saves.
std::string store_text(int count) {
  nlohmann::json drafts = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    velto::OfflineDraftRecord record{velto::new_draft_uuid(), draft(i), "2026-12-15T10:15:00.123+00:00"};
    // The id and the time stand both in the record and in its payload, and the two copies must
    // agree.
    record.payload.id = record.id;
    record.payload.saved_at = record.saved_at;
    drafts.push_back(velto::record_file_json(record));
  }
  return nlohmann::json({{"drafts", std::move(drafts)}}).dump(2);
}

// Replaces what an earlier count left at `path`. The stream is a temporary, so it is flushed and
// closed before the function returns.
void write_plain(const std::string& path, const std::string& bytes) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_plain(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream content;
  content << in.rdbuf();
  return content.str();
}

// The floor: the same bytes to a temporary file, fsync, rename.
void floor_write(const std::string& path, const std::string& bytes, bool sync_folder) {
  std::string temporary = path + ".floor";
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    // `write` may take only part of the bytes, so the loop moves on by what was taken.
    ssize_t written = ::write(fd, data, left);
    if (written <= 0) std::abort();
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  ::fsync(fd);
  ::close(fd);
  // The target is a name of its own beside the store's file, so the rename never replaces the file
  // that the store is using.
  std::string floor_path = path + ".floor-target";
  ::rename(temporary.c_str(), floor_path.c_str());
  if (sync_folder) {
    int dir = ::open(std::filesystem::path(path).parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::fsync(dir);
    ::close(dir);
  }
}

// The identifier is also the folder name in the path that `main` builds; change both together.
std::unique_ptr<casement::testing::PluginHost> make_app() {
  std::vector<std::unique_ptr<casement::Plugin>> plugins;
  plugins.push_back(casement::store::Builder().build());
  return std::make_unique<casement::testing::PluginHost>(casement::testing::context_with_identifier("com.velto.desktop"),
                                                         std::move(plugins));
}

}  // namespace

int main(int argc, char** argv) {
  std::string folder;
  // "-" keeps the default folder while still allowing a largest count as the second argument.
  if (argc > 1 && std::string(argv[1]) != "-") {
    folder = argv[1];
  } else {
    char pattern[] = "/var/tmp/drafts-bench-XXXXXX";
    folder = mkdtemp(pattern);
  }
  // Set before any host is made, so that the store's data lands under `folder`.
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  const std::string file = folder + "/com.velto.desktop/offline-drafts.json";

  std::printf("%8s %10s %10s %10s %10s %10s %12s %8s %10s %8s %10s\n", "drafts", "file MiB", "first ms", "save ms",
              "list ms", "delete ms", "floor ms", "save/fl", "floor+dir", "save/fd", "RSS MiB");
  const int largest = argc > 2 ? std::atoi(argv[2]) : 10000;
  for (int count : {10, 100, 1000, 10000}) {
    // The counts ascend, so the first one above the limit ends the run: a limit of 500 measures 10
    // and 100.
    if (count > largest) break;
    write_plain(file, store_text(count));
    long rss_before = rss_kib();
    auto host = make_app();
    casement::AppHandle& app = host->app();

    // The first command reads the file.
    double first = milliseconds([&] { (void)velto::list_offline_drafts(app); });
    long rss_loaded = rss_kib();

    const int rounds = count >= 10000 ? 5 : 15;
    std::vector<double> saves, lists, deletes, floors, floors_dir;
    // Each round saves one draft and deletes it at the end, so every round starts from `count`
    // drafts, while the list and both floors work with one more.
    for (int round = 0; round < rounds; ++round) {
      std::string id;
      saves.push_back(milliseconds([&] { id = velto::save_offline_draft(app, draft(count + round)).value(); }));
      lists.push_back(milliseconds([&] { (void)velto::list_offline_drafts(app); }));
      // Read outside the timings and before the delete, so the floors write the very bytes that
      // the save left.
      std::string bytes = read_plain(file);
      floors.push_back(milliseconds([&] { floor_write(file, bytes, false); }));
      floors_dir.push_back(milliseconds([&] { floor_write(file, bytes, true); }));
      deletes.push_back(milliseconds([&] { (void)velto::delete_offline_draft(app, id); }));
    }
    double file_mib = static_cast<double>(std::filesystem::file_size(file)) / (1024.0 * 1024.0);
    std::printf("%8d %10.1f %10.1f %10.1f %10.1f %10.1f %12.1f %8.2f %10.1f %8.2f %10.1f\n", count, file_mib, first,
                median(saves), median(lists), median(deletes), median(floors), median(saves) / median(floors),
                median(floors_dir), median(saves) / median(floors_dir),
                static_cast<double>(rss_loaded - rss_before) / 1024.0);
    std::fflush(stdout);
    host.reset();
  }
  // Only a folder made here is removed; one named by the caller stays, with the files in it.
  if (argc <= 1 || std::string(argv[1]) == "-") std::filesystem::remove_all(folder);
  return 0;
}
