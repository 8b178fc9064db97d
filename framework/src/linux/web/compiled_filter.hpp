#pragma once
// The navigation filter in the engine's compiled form. Compiling a rule list
// takes tens of milliseconds on the way to the first load; the compiled list
// is kept in the user's cache folder under the SHA-256 of its rules, with the
// rules beside it, so a later start with the same rules (compared in full)
// loads it instead. When the cache folder cannot take it (not a folder, a full
// disk), the list is compiled in a private temporary folder, removed again
// once the filter is loaded.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace casement::linux_backend {

// Called once on the loop thread: `filter` (borrowed, null on failure) and
// the engine's message when there is none.
using FilterReady = std::function<void(WebKitUserContentFilter* filter, const std::string& error)>;

// The compiled filter for `rules` (the engine's JSON rule list), from the
// cache when a list made from the same rules is there, else compiled and
// kept, replacing the lists kept for other rules; null only when it could be
// compiled nowhere.
void obtain_compiled_filter(const std::string& rules, FilterReady ready);

}  // namespace casement::linux_backend
