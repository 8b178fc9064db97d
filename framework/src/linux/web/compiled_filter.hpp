#pragma once
// The navigation filter in the engine's compiled form. Compiling a rule list
// takes tens of milliseconds on the way to the first load; the compiled list
// is kept in the user's cache folder under a name made from its rules, so a
// later start with the same rules loads it instead.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace casement::linux_backend {

// Called once on the loop thread: `filter` (borrowed, null on failure) and
// the engine's message when there is none.
using FilterReady = std::function<void(WebKitUserContentFilter* filter, const std::string& error)>;

// The compiled filter for `rules` (the engine's JSON rule list), from the
// cache when a list with the same rules is there, else compiled and kept,
// replacing the lists kept for other rules.
void obtain_compiled_filter(const std::string& rules, FilterReady ready);

}  // namespace casement::linux_backend
