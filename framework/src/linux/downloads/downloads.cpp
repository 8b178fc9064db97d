#include "downloads/downloads.hpp"

#include "desktop/activity.hpp"
#include "desktop/desktop_notices.hpp"
#include "gobject.hpp"
#include "desktop/launcher_entry.hpp"
#include "web/web_context.hpp"

#include <casement/downloads.hpp>
#include <casement/home_folder.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>

namespace casement::linux_backend {

namespace {

using namespace casement::downloads;

// A download shows its progress once it has run this long.
constexpr gint64 progress_after_us = 2 * G_USEC_PER_SEC;
constexpr guint progress_interval_ms = 500;
// Candidates tried for a free name before the download counts as failed.
constexpr unsigned most_numbered_names = 10000;

struct Job {
  GRef<WebKitDownload> download;
  std::string name;    // the safe name asked for
  std::string folder;  // where it goes
  std::string temporary;
  gint64 started_us = 0;
  bool failed = false;
  std::string failure;
  // For a data: URL, which carries no origin: whether the top document's
  // focus was inside a frame when it started (none: not known yet), and
  // whether the transfer ended before that was known.
  std::optional<bool> from_frame;
  bool ended = false;
};

struct Center {
  DownloadSettings settings;
  std::map<WebKitWebView*, std::vector<std::string>> claims;
  std::map<WebKitDownload*, std::unique_ptr<Job>> jobs;
  guint progress_timer = 0;
  bool progress_shown = false;
};

Center& center() {
  static Center state;
  return state;
}

std::string current_download_folder() {
  const char* xdg = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  return download_folder(xdg ? xdg : "", home_folder());
}

std::string file_uri(const std::string& path) {
  glib::Text uri(g_filename_to_uri(path.c_str(), nullptr, nullptr));
  return uri ? uri.get() : "";
}

void open_with_system(const std::string& path) {
  std::string uri = file_uri(path);
  if (uri.empty()) return;
  g_app_info_launch_default_for_uri_async(
      uri.c_str(), nullptr, nullptr,
      [](GObject*, GAsyncResult* result, gpointer) {
        GError* raw = nullptr;
        bool launched = g_app_info_launch_default_for_uri_finish(result, &raw);
        glib::Error error(raw);
        if (!launched) std::fprintf(stderr, "cannot open a download: %s\n", error ? error->message : "unknown error");
      },
      nullptr);
}

void notify_finished(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  show_notice({center().settings.app_name,
               "Downloaded " + name,
               path,
               {{"open-file", "Open"}, {"show-in-folder", "Show in Folder"}},
               [path, folder](const std::string& key) {
                 if (key == "open-file") open_with_system(path);
                 if (key == "show-in-folder") open_with_system(folder);
               }});
}

void notify_failed(const std::string& name, const std::string& reason) {
  show_notice({center().settings.app_name, "Could not download " + name, reason, {}, {}});
}

// Moves the complete file to the first free numbered name; never over an
// existing file, whoever made it meanwhile.
std::optional<std::string> settle(const Job& job, std::string& failure) {
  for (unsigned n = 0; n < most_numbered_names; ++n) {
    std::string name = numbered_name(job.name, n);
    std::string path = job.folder + "/" + name;
    if (renameat2(AT_FDCWD, job.temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return name;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) {
      failure = std::strerror(errno);
      return std::nullopt;
    }
    // A file system without the exclusive rename: a hard link cannot
    // replace either.
    if (link(job.temporary.c_str(), path.c_str()) == 0) {
      unlink(job.temporary.c_str());
      return name;
    }
    if (errno == EEXIST) continue;
    failure = std::strerror(errno);
    return std::nullopt;
  }
  failure = "no free file name";
  return std::nullopt;
}

// -- progress -------------------------------------------------------------------

std::vector<Transfer> long_transfers() {
  std::vector<Transfer> transfers;
  gint64 now = g_get_monotonic_time();
  for (const auto& [download, job] : center().jobs) {
    if (job->failed || now - job->started_us < progress_after_us) continue;
    WebKitURIResponse* response = webkit_download_get_response(download);
    transfers.push_back({webkit_download_get_received_data_length(download),
                         response ? webkit_uri_response_get_content_length(response) : 0});
  }
  return transfers;
}

void show_progress() {
  auto& state = center();
  auto transfers = long_transfers();
  if (transfers.empty()) {
    if (state.progress_shown) {
      update_launcher_progress(state.settings.desktop_id, std::nullopt);
      set_activity_text("");
      state.progress_shown = false;
    }
    return;
  }
  auto progress = combined_progress(transfers);
  update_launcher_progress(state.settings.desktop_id, progress.value_or(0.0));
  std::string count = transfers.size() == 1 ? "1 download" : std::to_string(transfers.size()) + " downloads";
  set_activity_text(progress ? "Downloading " + count + ": " +
                                   std::to_string(static_cast<int>(std::floor(*progress * 100))) + "%"
                             : "Downloading " + count);
  state.progress_shown = true;
}

gboolean on_progress_tick(gpointer) {
  auto& state = center();
  show_progress();
  if (!state.jobs.empty()) return G_SOURCE_CONTINUE;
  state.progress_timer = 0;
  return G_SOURCE_REMOVE;
}

void watch_progress() {
  auto& state = center();
  if (state.progress_timer == 0) state.progress_timer = g_timeout_add(progress_interval_ms, on_progress_tick, nullptr);
}

// -- one download -----------------------------------------------------------------

Job* job_of(WebKitDownload* download) {
  auto found = center().jobs.find(download);
  return found == center().jobs.end() ? nullptr : found->second.get();
}

void remove_temporary(Job& job) {
  if (job.temporary.empty()) return;
  unlink(job.temporary.c_str());
  job.temporary.clear();
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  Job* job = job_of(download);
  if (!job) return FALSE;
  job->name = safe_file_name(suggested ? suggested : "");
  job->folder = current_download_folder();
  if (job->folder.empty() || g_mkdir_with_parents(job->folder.c_str(), 0755) != 0) {
    job->failure = job->folder.empty() ? "no download folder" : "cannot make the download folder " + job->folder;
    webkit_download_cancel(download);
    return TRUE;
  }
  // Made here, exclusively, so that the name is the download's alone; the
  // engine writes over it.
  std::string temporary = job->folder + "/.download-XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    job->failure = std::string("cannot write to the download folder: ") + std::strerror(errno);
    webkit_download_cancel(download);
    return TRUE;
  }
  close(fd);
  job->temporary = temporary;
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, temporary.c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  Job* job = job_of(download);
  if (!job) return;
  job->failed = true;
  if (job->failure.empty()) job->failure = error && error->message ? error->message : "the download failed";
}

void conclude(WebKitDownload* download) {
  auto& state = center();
  auto found = state.jobs.find(download);
  if (found == state.jobs.end()) return;
  std::unique_ptr<Job> job = std::move(found->second);
  state.jobs.erase(found);
  g_signal_handlers_disconnect_by_data(download, &state);
  if (job->from_frame.value_or(true)) {
    // A frame's: nothing is kept, nothing is said.
    remove_temporary(*job);
    return;
  }
  std::string shown_name = job->name.empty() ? std::string(plain_name) : job->name;
  if (!job->failed && !job->temporary.empty()) {
    if (auto name = settle(*job, job->failure)) {
      job->temporary.clear();
      notify_finished(job->folder, *name);
      return;
    }
    job->failed = true;
  }
  remove_temporary(*job);
  notify_failed(shown_name, job->failure.empty() ? "the download failed" : job->failure);
}

// Comes after "failed" too. A download whose origin is still being
// checked waits for the answer.
void on_finished(WebKitDownload* download, gpointer) {
  Job* job = job_of(download);
  if (!job) return;
  job->ended = true;
  if (job->from_frame.has_value()) conclude(download);
}

// The engine does not say which frame started a download, and a data: URL
// has no origin to tell. A click inside a frame moves the top document's
// focus to that frame's element, which a frame of another site cannot
// change in the top document: a data: download started while the focus is
// on a frame is the frame's, and refused.
constexpr const char* focus_in_frame_script =
    "(function () { var e = document.activeElement;"
    " return !!e && /^(IFRAME|FRAME|OBJECT|EMBED)$/.test(e.tagName); })()";

void on_focus_checked(GObject* view, GAsyncResult* result, gpointer data) {
  auto download = GRef<WebKitDownload>::adopt(static_cast<WebKitDownload*>(data));
  auto value =
      GRef<JSCValue>::adopt(webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, nullptr));
  bool in_frame = !value || !jsc_value_is_boolean(value.get()) || jsc_value_to_boolean(value.get());
  Job* job = job_of(download.get());
  if (!job) return;
  job->from_frame = in_frame;
  if (job->ended) {
    conclude(download.get());
  } else if (in_frame) {
    webkit_download_cancel(download.get());
  }
}

void check_focus(WebKitDownload* download, Job& job) {
  const char* target = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (!target || g_ascii_strncasecmp(target, "data:", 5) != 0) {
    job.from_frame = false;
    return;
  }
  webkit_web_view_evaluate_javascript(webkit_download_get_web_view(download), focus_in_frame_script, -1, nullptr,
                                      nullptr, nullptr, on_focus_checked, g_object_ref(download));
}

bool claimed(WebKitDownload* download) {
  WebKitWebView* view = webkit_download_get_web_view(download);
  auto& claims = center().claims;
  auto claim = view ? claims.find(view) : claims.end();
  if (claim == claims.end()) return false;
  const char* page = webkit_web_view_get_uri(view);
  const char* target = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return page && target && may_download(page, target, claim->second);
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (!claimed(download)) {
    // Cancelled before a destination is asked for: nothing reaches the disk.
    webkit_download_cancel(download);
    return;
  }
  auto& state = center();
  auto job = std::make_unique<Job>();
  job->download = GRef<WebKitDownload>::retain(download);
  job->started_us = g_get_monotonic_time();
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), &state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), &state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), &state);
  check_focus(download, *job);
  state.jobs.emplace(download, std::move(job));
  watch_progress();
}

}  // namespace

void handle_downloads(DownloadSettings settings) {
  center().settings = std::move(settings);
  g_signal_connect(web_context(), "download-started", G_CALLBACK(on_download_started), nullptr);
}

DownloadClaim::DownloadClaim(WebKitWebView* view, std::vector<std::string> hosts) : view_(view) {
  center().claims[view] = std::move(hosts);
}

DownloadClaim::~DownloadClaim() { center().claims.erase(view_); }

}  // namespace casement::linux_backend
