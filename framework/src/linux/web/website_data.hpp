#pragma once
// Where the engine keeps what sites store (cookies, local storage,
// IndexedDB, service workers and their caches, HSTS): under the
// application's XDG data and cache folders, in folders only the user may
// enter (0700). Files found there are made the user's alone (0600) at start.
//
// The cookie database is the engine's SQLite file. It keeps cookies with an
// expiry across restarts, crashes included (each change is written at
// once); it never keeps session cookies (see session_cookies.hpp). A file
// there that is not an SQLite database is set aside
// (`<file>.unreadable-<UTC time>`) and the shell starts without it.

#include <webkit2/webkit2.h>

#include <string>

namespace casement::linux_backend {

struct WebsiteDataFolders {
  std::string data;   // $XDG_DATA_HOME/<application id>/web
  std::string cache;  // $XDG_CACHE_HOME/<application id>/web
};

// Empty folders when the process has no application id: the engine then
// keeps nothing between runs.
WebsiteDataFolders website_data_folders();

// Makes the folders (0700) and the manager on them; null without folders.
WebKitWebsiteDataManager* new_website_data_manager(const WebsiteDataFolders& folders);

// Keeps the cookies with an expiry in the folder's SQLite database.
void keep_cookies(WebKitCookieManager* cookies, const WebsiteDataFolders& folders);

// Renames a damaged file of the engine or of the shell out of the way; the
// reason goes to standard error.
void set_aside(const std::string& path, const char* reason);

}  // namespace casement::linux_backend
