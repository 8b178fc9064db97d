#pragma once
// Room web/: what the engine is and how every web view is set up: the one web
// context, engine settings by machine, the software GL preload, the web
// process sandbox, spell checking, the local scheme, the page relay and its
// isolated world, and the navigation policy with its content filter and
// top-frame guard. It includes only GTK/WebKit/GLib, the neutral API, the
// core's seam and core/extras; never window/, desktop/ or downloads/.
//
// The engine's context that every web view of the application shares: its
// web and network processes, schemes, downloads, spelling and sandbox.

#include <webkit2/webkit2.h>

#include <string>
#include <vector>

namespace casement::linux_backend {

// Made on first use and kept for the life of the process. The engine's own
// default context is never made, so nothing of it runs beside this one.
//
// Its web processes measure their own memory (every /proc/self/smaps line,
// some 30 ms of CPU each time) once every few minutes instead of the
// engine's default 30 s: that reading was most of what a hidden window still
// spent. The limits it checks against stay the engine's own.
//
// The engine's watch on the system's memory (a thread of this process that
// reads /proc/meminfo every few seconds) stays on: the only switch that stops
// it, an environment variable read once, also starts every web process
// without its memory handler, and with it the check against its limit.
//
// What sites store is kept under the application's data and cache folders
// (web/website_data.hpp), cookies with an expiry in the engine's SQLite
// database.
WebKitWebContext* web_context();

// Keeps the session cookies of `hosts` across runs (web/session_cookies.hpp).
void keep_session_cookies_of(std::vector<std::string> hosts);

}  // namespace casement::linux_backend
