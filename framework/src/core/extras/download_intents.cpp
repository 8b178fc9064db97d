/*
 * Holds announced downloads in a queue, oldest first, and lets each be redeemed once by its
 * digest. Keeping and taking both drop expired entries before anything else, so neither acts on a
 * stale one. The caller supplies the time, which must come from the same clock for both.
 */
#include "download_intents.hpp"

#include <casement/downloads.hpp>

#include <algorithm>

namespace casement::detail {

namespace {

// The origin as the engine serialises it: a scheme, "://", a host and maybe
// a port, nothing more. "null" (an opaque origin) and anything else is none.
bool is_origin_of(std::string_view origin, const std::vector<std::string>& hosts) {
  std::string_view rest;
  if (origin.starts_with("https://")) {
    rest = origin.substr(8);
  } else if (origin.starts_with("http://")) {
    rest = origin.substr(7);
  } else {
    return false;
  }
  std::string_view host = rest.substr(0, rest.find(':'));
  // The port was cut off at the first colon. A bracketed IPv6 host is refused: "[::1]" has become
  // "[" by now.
  if (host.empty() || host.find_first_of("/?#@[]") != std::string_view::npos) return false;
  return downloads::host_in(host, hosts);
}

}  // namespace

bool DownloadIntents::keep(std::string_view origin, const std::vector<std::string>& hosts, std::string digest,
                           std::int64_t now_ms) {
  if (digest.empty() || !is_origin_of(origin, hosts)) return false;
  drop_expired(now_ms);
  // Expired entries are already gone, so a live one is pushed out only when 16 are live.
  if (kept_.size() >= most_kept) kept_.pop_front();
  kept_.push_back({std::move(digest), now_ms + lifetime_ms});
  return true;
}

bool DownloadIntents::take(std::string_view digest, std::int64_t now_ms) {
  drop_expired(now_ms);
  auto found = std::find_if(kept_.begin(), kept_.end(), [&](const Intent& intent) { return intent.digest == digest; });
  if (found == kept_.end()) return false;
  // Only the first match goes: a digest announced twice serves two downloads.
  kept_.erase(found);
  return true;
}

void DownloadIntents::drop_expired(std::int64_t now_ms) {
  // An entry made at 1000 expires at 6000 and is already gone at 6000 itself.
  std::erase_if(kept_, [now_ms](const Intent& intent) { return intent.expires_ms <= now_ms; });
}

}  // namespace casement::detail
