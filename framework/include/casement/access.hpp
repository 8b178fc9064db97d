#pragma once
// The permission gate's tables, resolved from the capabilities when the
// context is built: which callers may call which command.

#include <casement/url/url_pattern.hpp>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace casement {

// One kind of caller that a capability admits.
struct AccessEntry {
  // Nothing: the local origin's pages; a pattern: remote pages whose URL matches it.
  std::optional<url::UrlPattern> remote;
  std::string remote_text;            // the pattern as written, for messages
  std::vector<std::string> windows;   // window label globs
  std::vector<std::string> webviews;  // web view label globs
};

// Full command name ("plugin:store|get") -> the callers admitted for it.
using AccessTable = std::map<std::string, std::vector<AccessEntry>, std::less<>>;

struct AccessTables {
  AccessTable allow;
  AccessTable deny;
  // Every caller of every capability: the callers of the application's own
  // commands, which no permission names.
  std::vector<AccessEntry> app_callers;
};

}  // namespace casement
