/*
 * Keeps the chosen hosts' session cookies in a JSON file and puts them back at the next start.
 * keep_session_cookies fills the single Keeper that everything else reaches through keeper(),
 * reads the file, connects to the engine's "changed" signal and starts the restore. While cookies
 * go back, changes are ignored and callers' functions queue up; the last completion runs the queue
 * and starts normal writing. From then on a change arms a timer, the timer asks for all cookies,
 * and on_all_cookies filters, encodes and writes them.
 */
#include "web/session_cookies.hpp"

#include "core/extras/kept_cookies.hpp"
#include "gobject.hpp"
#include "web/website_data.hpp"

#include <casement/safe_file.hpp>

#include <libsoup/soup.h>

#include <cstdio>

namespace casement::linux_backend {

namespace {

using detail::KeptCookie;

constexpr const char* file_name = "session-cookies.json";
constexpr guint write_delay_ms = 250;

struct Keeper {
  GRef<WebKitCookieManager> cookies;
  std::string path;
  std::vector<std::string> hosts;
  std::string written;  // the file's text as last read or written
  int restoring = 0;    // cookies still being put back
  // The GLib source id of the write that is due; 0 means none, as GLib's ids are greater than 0.
  guint write_timer = 0;
  std::vector<std::function<void()>> waiting;
};

Keeper*& keeper() {
  static Keeper* state = nullptr;  // kept for the life of the process, as the web context
  return state;
}

// The inverse of same_site_text: both must use the same words, since a text not matched here, even
// "Strict", comes back as NONE.
SoupSameSitePolicy same_site_policy(const std::string& text) {
  if (text == "strict") return SOUP_SAME_SITE_POLICY_STRICT;
  if (text == "lax") return SOUP_SAME_SITE_POLICY_LAX;
  return SOUP_SAME_SITE_POLICY_NONE;
}

const char* same_site_text(SoupSameSitePolicy policy) {
  switch (policy) {
    case SOUP_SAME_SITE_POLICY_STRICT:
      return "strict";
    case SOUP_SAME_SITE_POLICY_LAX:
      return "lax";
    default:
      return "none";
  }
}

void on_changed(WebKitCookieManager*, gpointer);

void restored_one() {
  Keeper* state = keeper();
  if (--state->restoring > 0) return;
  // The list is emptied before its functions run. The count is already 0, so a function that calls
  // after_session_cookies_restored again runs at once and cannot alter the vector being looped
  // over.
  auto waiting = std::exchange(state->waiting, {});
  for (auto& then : waiting) then();
  on_changed(nullptr, nullptr);  // what changed meanwhile
}

void restore(Keeper& state, const std::vector<KeptCookie>& kept) {
  // With two kept cookies the count starts at 3: the call after the loop makes it 2 and the two
  // completions bring it to 0. With none it starts at 1 and that same call ends the restore at
  // once.
  state.restoring = static_cast<int>(kept.size()) + 1;  // +1: held until all are sent
  for (const auto& cookie : kept) {
    // A max age of -1 makes a session cookie with no expiry, so the filter in on_all_cookies
    // accepts it again at the next write.
    SoupCookie* soup = soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(), cookie.domain.c_str(),
                                       cookie.path.c_str(), -1);
    soup_cookie_set_secure(soup, cookie.secure);
    soup_cookie_set_http_only(soup, cookie.http_only);
    soup_cookie_set_same_site_policy(soup, same_site_policy(cookie.same_site));
    webkit_cookie_manager_add_cookie(
        state.cookies.get(), soup, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer) {
          GError* raw = nullptr;
          webkit_cookie_manager_add_cookie_finish(WEBKIT_COOKIE_MANAGER(source), result, &raw);
          glib::Error error(raw);
          if (error) std::fprintf(stderr, "a kept session cookie was not restored: %s\n", error->message);
          // Counted on failure too; otherwise one refused cookie would hold back the waiting
          // functions and all later writes.
          restored_one();
        },
        nullptr);
    soup_cookie_free(soup);
  }
  restored_one();
}

void write_file(Keeper& state, std::string text) {
  if (text == state.written) return;
  GError* raw = nullptr;
  // Temporary file, fsync, rename, fsync of the folder: the old file or the
  // new one is there at every moment, whenever the process is killed.
  bool ok = g_file_set_contents_full(state.path.c_str(), text.data(), static_cast<gssize>(text.size()),
                                     static_cast<GFileSetContentsFlags>(G_FILE_SET_CONTENTS_CONSISTENT |
                                                                        G_FILE_SET_CONTENTS_DURABLE),
                                     0600, &raw);
  glib::Error error(raw);
  if (!ok) {
    std::fprintf(stderr, "session cookies not kept: %s\n", error ? error->message : "write failed");
    return;
  }
  // Set only after a successful write, so that after a failure the same text is tried again at the
  // next change.
  state.written = std::move(text);
}

void on_all_cookies(GObject* source, GAsyncResult* result, gpointer) {
  Keeper* state = keeper();
  GList* list = webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, nullptr);
  std::vector<KeptCookie> kept;
  for (GList* item = list; item; item = item->next) {
    auto* cookie = static_cast<SoupCookie*>(item->data);
    const char* domain = soup_cookie_get_domain(cookie);
    // A cookie with an expiry is no session cookie; one without a domain cannot be matched to a
    // host.
    if (soup_cookie_get_expires(cookie) || !domain || !detail::cookie_of_hosts(domain, state->hosts)) continue;
    KeptCookie one{soup_cookie_get_name(cookie),
                   soup_cookie_get_value(cookie),
                   domain,
                   soup_cookie_get_path(cookie) ? soup_cookie_get_path(cookie) : "/",
                   soup_cookie_get_secure(cookie) != FALSE,
                   soup_cookie_get_http_only(cookie) != FALSE,
                   same_site_text(soup_cookie_get_same_site_policy(cookie))};
    if (kept.size() < detail::kept_cookies_max_count) kept.push_back(std::move(one));
  }
  g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
  write_file(*state, detail::encode_kept_cookies(kept));
}

void on_changed(WebKitCookieManager*, gpointer) {
  Keeper* state = keeper();
  // Not while the kept ones go back: the file stays whole until they are.
  if (state->write_timer || state->restoring > 0) return;  // a write already due reads them all
  // The timer is not restarted by further changes: with changes at 0, 100 and 200 ms, one read at
  // about 250 ms covers all three.
  state->write_timer = g_timeout_add(write_delay_ms, [](gpointer) -> gboolean {
    Keeper* due = keeper();
    // Cleared before the asynchronous read starts, so a change that arrives during the read arms a
    // new timer.
    due->write_timer = 0;
    webkit_cookie_manager_get_all_cookies(due->cookies.get(), nullptr, on_all_cookies, nullptr);
    return G_SOURCE_REMOVE;
  }, nullptr);
}

}  // namespace

void keep_session_cookies(WebKitCookieManager* cookies, const std::string& data_folder,
                          std::vector<std::string> hosts) {
  if (keeper() || data_folder.empty() || hosts.empty()) return;
  auto* state = new Keeper{GRef<WebKitCookieManager>::retain(cookies), {}, std::move(hosts), {}, 0, 0, {}};
  // Set before the signal is connected and the restore begins, because their callbacks find the
  // state only through keeper().
  keeper() = state;
  glib::Text path(g_build_filename(data_folder.c_str(), file_name, nullptr));
  state->path = path.get();
  std::vector<KeptCookie> kept;
  auto read = read_regular_file(state->path, detail::kept_cookies_max_file_bytes);
  if (!read) {
    set_aside(state->path, read.error().message.c_str());
  } else if (read.value()) {
    if (auto decoded = detail::decode_kept_cookies(*read.value())) {
      kept = std::move(*decoded);
      // Remembering the text read spares a write when the restored cookies encode to the same
      // text.
      state->written = std::move(*read.value());
    } else {
      set_aside(state->path, "not a file of kept cookies");
    }
  }
  g_signal_connect(cookies, "changed", G_CALLBACK(on_changed), nullptr);
  restore(*state, kept);
}

void after_session_cookies_restored(std::function<void()> then) {
  Keeper* state = keeper();
  // Before keep_session_cookies has run there is no state and `then` runs at once, so call that
  // first if the wait matters.
  if (!state || state->restoring <= 0) {
    then();
    return;
  }
  state->waiting.push_back(std::move(then));
}

}  // namespace casement::linux_backend
