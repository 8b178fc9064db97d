#pragma once
// The data: downloads that a window's top document announced before it
// started them, decided without the engine.
//
// A data: URL carries no origin, and the engine does not say which document
// started a download, so a data: download is saved only when it matches an
// announcement: the relay in the top document's isolated world tells of a
// click on one of that document's own links with a download name and a
// data: address, with the document's origin. An announcement is kept only
// from a page of the window's download hosts, for a few seconds, and is used
// up by the one download it announced. A frame cannot click in the top
// document, so it cannot announce anything.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

class DownloadIntents {
 public:
  // How long an announcement waits for its download.
  static constexpr std::int64_t lifetime_ms = 5000;
  // Announcements kept at once; a newer one pushes out the oldest.
  static constexpr std::size_t most_kept = 16;

  // Keeps the announcement of a download whose URL has `digest`, made at
  // `now_ms` by a document of `origin` ("https://host"), when that origin is
  // an http(s) origin of `hosts`. Whether it was kept.
  bool keep(std::string_view origin, const std::vector<std::string>& hosts, std::string digest, std::int64_t now_ms);

  // Whether an unexpired announcement of `digest` is kept; uses it up.
  bool take(std::string_view digest, std::int64_t now_ms);

 private:
  struct Intent {
    std::string digest;
    std::int64_t expires_ms = 0;
  };
  void drop_expired(std::int64_t now_ms);

  std::deque<Intent> kept_;
};

}  // namespace casement::detail
