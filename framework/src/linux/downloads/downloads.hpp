#pragma once
// Room downloads/: deciding, naming, saving and reporting what web views
// download. It may include web/ (the context) and desktop/ (notices,
// launcher entry, activity); nothing of window/.
//
// Downloads of the whole process. Every download the engine starts comes
// here, whoever started it. Only a download started while a claimed view
// shows a page of that view's download hosts is saved (see
// casement::downloads::may_download), a data: URL (which does not tell who
// made it) only when the view's top document announced it first through its
// relay (see detail::DownloadIntents), and at most 20 at once; every other one is cancelled before a
// byte is kept. A saved download goes to the user's download folder, under a
// hidden temporary name beside its final one (locked while it runs), and gets
// its final, safe and unused name only once complete; a failed one leaves
// nothing, and partial files that a shell which died mid-download left are
// removed at the next start. The shell tells the user with desktop notices (a
// long download's with "Cancel") and shows the progress of long downloads on
// the launcher entry and in the tray's tooltip.

#include <webkit2/webkit2.h>

#include <memory>
#include <string>
#include <vector>

namespace casement::linux_backend {

struct DownloadSettings {
  std::string app_name;    // the sender of the notices
  std::string desktop_id;  // the desktop entry whose launcher shows progress
};

// Starts handling the downloads of the application's web context; once, on
// the loop thread, before any web view exists.
void handle_downloads(DownloadSettings settings);

// Lets `view` save the downloads of its pages on `hosts` ("example.com",
// "*.example.com"), until the claim is dropped.
// The top document of `view`, of `origin`, is about to download the data:
// URL `address` (its relay saw the click on its own link). Kept for a few
// seconds when the origin is one of the view's download hosts; a data:
// download of that view is saved only against such an announcement.
void expect_data_download(WebKitWebView* view, const std::string& origin, const std::string& address);

class DownloadClaim {
 public:
  DownloadClaim(WebKitWebView* view, std::vector<std::string> hosts);
  ~DownloadClaim();
  DownloadClaim(const DownloadClaim&) = delete;
  DownloadClaim& operator=(const DownloadClaim&) = delete;

 private:
  WebKitWebView* view_;
};

}  // namespace casement::linux_backend
