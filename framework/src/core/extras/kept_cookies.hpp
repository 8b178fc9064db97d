#pragma once
// The service's session cookies (no Expires, no Max-Age), which the engine's
// cookie database does not keep, written by the shell into a small file of
// its own and put back before the first page loads, as a browser restoring
// its last session keeps them. Which cookies are kept and the file's text
// are decided here; the back end only reads and writes the file.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

struct KeptCookie {
  std::string name;
  std::string value;
  std::string domain;  // as the cookie has it: "mail.example" (host only) or ".example"
  std::string path;
  bool secure = false;
  bool http_only = false;
  std::string same_site;  // "lax", "strict", "none" or empty
  friend bool operator==(const KeptCookie&, const KeptCookie&) = default;
};

// What the file never holds more of; a file over these is damaged.
inline constexpr std::size_t kept_cookies_max_count = 300;
inline constexpr std::size_t kept_cookie_max_bytes = 8192;  // name, value, domain and path together
inline constexpr std::size_t kept_cookies_max_file_bytes = 1 << 20;

// True when a cookie of `domain` belongs to one of `hosts` ("example.com",
// or "*.example.com" for its subdomains at any depth). A leading dot and
// the letters' case do not count.
bool cookie_of_hosts(std::string_view domain, std::span<const std::string> hosts);

std::string encode_kept_cookies(std::span<const KeptCookie> cookies);

// The cookies of a file's text; none when the text is not such a file (not
// JSON, a wrong shape, a field of the wrong type, over the limits).
std::optional<std::vector<KeptCookie>> decode_kept_cookies(std::string_view text);

}  // namespace casement::detail
