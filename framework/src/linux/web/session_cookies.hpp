#pragma once
// The session cookies (no Expires, no Max-Age) of the given hosts, kept
// across restarts in `<data folder>/session-cookies.json`: written a quarter
// of a second after the engine's cookies change (atomically and durably,
// 0600), read at start and put back into the engine before the first page
// loads. A file that is not a regular file, is larger than 1 MiB or cannot
// be read as kept cookies is set aside and the shell starts without them.
// Cookies of other hosts follow the engine's own rules.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>
#include <vector>

namespace casement::linux_backend {

// Starts keeping (once for the process; later calls add nothing).
void keep_session_cookies(WebKitCookieManager* cookies, const std::string& data_folder,
                          std::vector<std::string> hosts);

// Runs `then` on the loop once the kept cookies are back in the engine: at
// once when nothing is kept or all are back.
void after_session_cookies_restored(std::function<void()> then);

}  // namespace casement::linux_backend
