#include "downloads/downloads.hpp"

#include "core/extras/download_files.hpp"
#include "core/extras/download_intents.hpp"
#include "core/extras/download_texts.hpp"
#include "desktop/activity.hpp"
#include "desktop/desktop_notices.hpp"
#include "desktop/launcher_entry.hpp"
#include "downloads/system_download_files.hpp"
#include "gobject.hpp"
#include "web/web_context.hpp"

#include <casement/downloads.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
// Downloads that run at once. Saving attachments one by one never comes
// near; a page that starts more is refused the rest, with a notice each.
constexpr std::size_t most_running_downloads = 20;
// The longest data: address a page may announce (the relay sends no longer
// one): a contact card or a message saved from a web mail is far shorter,
// and a page that saves more makes a blob: URL.
constexpr std::size_t most_announced_bytes = 64 * 1024 * 1024;

struct Job {
  GRef<WebKitDownload> download;
  unsigned id = 0;     // names the job in its notice's action
  std::string name;    // the safe name asked for
  std::string folder;  // where it goes
  std::string temporary;
  int hold = -1;  // keeps `temporary` marked as a running download's
  gint64 started_us = 0;
  bool progress_told = false;
  bool failed = false;
  detail::Failure failure;
};

struct Center {
  DownloadSettings settings;
  std::map<WebKitWebView*, std::vector<std::string>> claims;
  std::map<WebKitWebView*, detail::DownloadIntents> intents;  // of claimed views
  std::map<WebKitDownload*, std::unique_ptr<Job>> jobs;
  unsigned last_id = 0;
  guint progress_timer = 0;
  bool progress_shown = false;
};

Center& center() {
  static Center state;
  return state;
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

// -- notices -------------------------------------------------------------------

void notify_finished(const std::string& folder, const std::string& name) {
  std::string path = folder + "/" + name;
  auto text = detail::finished_notice(name, path);
  show_notice({center().settings.app_name,
               text.summary,
               text.body,
               {{"open-file", "Open"}, {"show-in-folder", "Show in Folder"}},
               [path, folder](const std::string& key) {
                 if (key == "open-file") open_with_system(path);
                 if (key == "show-in-folder") open_with_system(folder);
               }});
}

void notify_failed(const std::string& name, const detail::Failure& failure) {
  if (auto text = detail::failed_notice(name, failure)) {
    show_notice({center().settings.app_name, text->summary, text->body, {}, {}});
  }
}

Job* job_with_id(unsigned id) {
  for (auto& [download, job] : center().jobs) {
    if (job->id == id) return job.get();
  }
  return nullptr;
}

// Once a download has run for a while: a notice of its own, whose "Cancel"
// stops it; nothing more is said of a cancelled download.
void notify_progress(Job& job) {
  job.progress_told = true;
  auto text = detail::progress_notice(job.name.empty() ? std::string(plain_name) : job.name);
  show_notice({center().settings.app_name, text.summary, text.body, {{"cancel", "Cancel"}},
               [id = job.id](const std::string& key) {
                 Job* running = key == "cancel" ? job_with_id(id) : nullptr;
                 if (running) webkit_download_cancel(running->download.get());
               }});
}

// -- progress ------------------------------------------------------------------

std::vector<Transfer> long_transfers() {
  std::vector<Transfer> transfers;
  gint64 now = g_get_monotonic_time();
  for (const auto& [download, job] : center().jobs) {
    if (job->failed || job->temporary.empty() || now - job->started_us < progress_after_us) continue;
    if (!job->progress_told) notify_progress(*job);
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
  set_activity_text(detail::progress_line(transfers.size(), progress));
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

// -- one download ----------------------------------------------------------------

Job* job_of(WebKitDownload* download) {
  auto found = center().jobs.find(download);
  return found == center().jobs.end() ? nullptr : found->second.get();
}

void let_go(Job& job) {
  if (job.hold >= 0) close(job.hold);
  job.hold = -1;
}

void remove_temporary(Job& job) {
  let_go(job);
  if (job.temporary.empty()) return;
  unlink(job.temporary.c_str());
  job.temporary.clear();
}

void refuse(WebKitDownload* download, Job& job, std::string reason) {
  job.failure = {std::move(reason), true, false};
  webkit_download_cancel(download);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  Job* job = job_of(download);
  if (!job) return FALSE;
  job->name = safe_file_name(suggested ? suggested : "");
  if (job->failure.shell_reason) {
    // Refused when it started, before its name was known.
    webkit_download_cancel(download);
    return TRUE;
  }
  job->folder = user_download_folder();
  if (job->folder.empty() || g_mkdir_with_parents(job->folder.c_str(), 0755) != 0) {
    refuse(download, *job,
           job->folder.empty() ? "no download folder" : "cannot make the download folder " + job->folder);
    return TRUE;
  }
  // Made here, exclusively, so that the name is the download's alone; the
  // engine writes over it. The lock on it tells a later start that the
  // partial file is a running download's.
  std::string temporary = job->folder + "/" + std::string(detail::partial_prefix) + "XXXXXX";
  int fd = g_mkstemp_full(temporary.data(), O_RDWR | O_CLOEXEC, 0644);
  if (fd < 0) {
    refuse(download, *job, std::string("cannot write to the download folder: ") + std::strerror(errno));
    return TRUE;
  }
  hold_partial(fd);
  job->hold = fd;
  job->temporary = temporary;
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, temporary.c_str());
  return TRUE;
}

void on_failed(WebKitDownload* download, GError* error, gpointer) {
  Job* job = job_of(download);
  if (!job) return;
  job->failed = true;
  if (job->failure.shell_reason) return;
  // The user's Cancel, or the first leg of a redirect, which the engine
  // cancels when it follows the redirect as a new download.
  job->failure.cancelled = g_error_matches(error, WEBKIT_DOWNLOAD_ERROR, WEBKIT_DOWNLOAD_ERROR_CANCELLED_BY_USER) ||
                           g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED);
  job->failure.reason = error && error->message ? error->message : "";
}

// Comes after "failed" too.
void on_finished(WebKitDownload* download, gpointer) {
  auto& state = center();
  auto found = state.jobs.find(download);
  if (found == state.jobs.end()) return;
  std::unique_ptr<Job> job = std::move(found->second);
  state.jobs.erase(found);
  g_signal_handlers_disconnect_by_data(download, &state);
  std::string shown_name = job->name.empty() ? std::string(plain_name) : job->name;
  if (!job->failed && !job->temporary.empty()) {
    auto settled = detail::settle_download(system_download_files(), job->temporary, job->folder, job->name);
    if (settled.name) {
      let_go(*job);
      notify_finished(job->folder, *settled.name);
      return;
    }
    job->failure = {settled.failure, true, false};
  }
  remove_temporary(*job);
  notify_failed(shown_name, job->failure);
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

std::string digest_of(const char* address) {
  glib::Text digest(g_compute_checksum_for_string(G_CHECKSUM_SHA256, address, -1));
  return digest ? digest.get() : "";
}

std::int64_t now_ms() { return g_get_monotonic_time() / 1000; }

// The engine does not say which document started a download, and a data:
// URL carries no origin (a blob: URL carries its maker's, which
// may_download checks): a frame of another site can make one and click it,
// with or without the user's click, wherever the focus is. So a data:
// download is saved only when the view's top document announced it, and
// refused otherwise.
bool is_unannounced_data_url(WebKitDownload* download) {
  const char* target = webkit_uri_request_get_uri(webkit_download_get_request(download));
  if (!target || g_ascii_strncasecmp(target, "data:", 5) != 0) return false;
  auto& intents = center().intents;
  auto kept = intents.find(webkit_download_get_web_view(download));
  return kept == intents.end() || !kept->second.take(digest_of(target), now_ms());
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  if (!claimed(download)) {
    // Cancelled before a destination is asked for: nothing reaches the disk.
    webkit_download_cancel(download);
    return;
  }
  if (is_unannounced_data_url(download)) {
    std::fprintf(stderr, "download refused: a data: URL that the page did not start from its own link\n");
    webkit_download_cancel(download);
    return;
  }
  auto& state = center();
  auto job = std::make_unique<Job>();
  job->download = GRef<WebKitDownload>::retain(download);
  job->id = ++state.last_id;
  job->started_us = g_get_monotonic_time();
  if (state.jobs.size() >= most_running_downloads) {
    job->failure = {"too many downloads at once: at most " + std::to_string(most_running_downloads) + " run together",
                    true, false};
  }
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), &state);
  g_signal_connect(download, "failed", G_CALLBACK(on_failed), &state);
  g_signal_connect(download, "finished", G_CALLBACK(on_finished), &state);
  state.jobs.emplace(download, std::move(job));
  watch_progress();
}

// What a shell that ended mid-download together with its engine (a logout,
// the OOM killer) left in the folder.
void remove_left_partials() {
  std::string folder = user_download_folder();
  if (folder.empty()) return;
  for (const auto& name : detail::remove_left_partials(system_download_files(), folder)) {
    std::fprintf(stderr, "downloads: removed %s, left by a download that never ended\n", name.c_str());
  }
}

}  // namespace

void handle_downloads(DownloadSettings settings) {
  center().settings = std::move(settings);
  remove_left_partials();
  g_signal_connect(web_context(), "download-started", G_CALLBACK(on_download_started), nullptr);
}

void expect_data_download(WebKitWebView* view, const std::string& origin, const std::string& address) {
  auto& state = center();
  auto claim = state.claims.find(view);
  if (claim == state.claims.end() || address.size() > most_announced_bytes ||
      g_ascii_strncasecmp(address.c_str(), "data:", 5) != 0) {
    return;
  }
  state.intents[view].keep(origin, claim->second, digest_of(address.c_str()), now_ms());
}

DownloadClaim::DownloadClaim(WebKitWebView* view, std::vector<std::string> hosts) : view_(view) {
  center().claims[view] = std::move(hosts);
}

DownloadClaim::~DownloadClaim() {
  center().claims.erase(view_);
  center().intents.erase(view_);
}

}  // namespace casement::linux_backend
