/*
 * Decides whether a caller may run a command by matching its labels and, for a remote page, its
 * parsed address against the access tables. admits looks for a kept decision first and calls
 * decide on a miss, then keeps the answer if its key is short enough. Both take the same
 * non-recursive mutex, so admits must release it before calling decide.
 */
#include "gate.hpp"

#include <casement/url/glob.hpp>
#include <casement/url/url.hpp>

#include <algorithm>
#include <optional>

namespace casement::detail {
namespace {

// Holds a reference, so it must not outlive the Caller it was built from.
struct ParsedCaller {
  const Caller& caller;
  std::optional<url::Url> remote_url;  // parsed once per call; nothing for local pages
  bool remote = false;
};

bool any_glob(const std::vector<std::string>& globs, std::string_view label) {
  return std::any_of(globs.begin(), globs.end(),
                     [&](const std::string& glob) { return url::glob_match(glob, label); });
}

bool entry_admits(const AccessEntry& entry, const ParsedCaller& parsed) {
  // An entry with a remote part matches remote pages only, one without it local pages only.
  if (entry.remote.has_value() != parsed.remote) return false;
  // A remote address that did not parse matches no entry.
  if (parsed.remote && !(parsed.remote_url && entry.remote->test(*parsed.remote_url))) return false;
  return any_glob(entry.windows, parsed.caller.window) || any_glob(entry.webviews, parsed.caller.webview);
}

bool any_admits(const std::vector<AccessEntry>& entries, const ParsedCaller& parsed) {
  return std::any_of(entries.begin(), entries.end(),
                     [&](const AccessEntry& entry) { return entry_admits(entry, parsed); });
}

bool table_admits(const AccessTable& table, std::string_view command, const ParsedCaller& parsed) {
  // A command the table lacks matches nobody: not denied in one table, not allowed in the other.
  auto found = table.find(command);
  return found != table.end() && any_admits(found->second, parsed);
}

}  // namespace

bool is_plugin_command(std::string_view command) { return command.starts_with("plugin:"); }

std::size_t Gate::cached_bytes() const {
  std::lock_guard lock(mutex_);
  std::size_t bytes = 0;
  for (const auto& [key, admitted] : decisions_) bytes += key.size();
  return bytes;
}

bool Gate::admits(std::string_view command, const Caller& caller) const {
  const auto* remote = std::get_if<RemotePage>(&caller.page);
  std::string key(command);
  key += '\n' + caller.window + '\n' + caller.webview + '\n' + (remote ? "remote " + remote->url : "local");
  {
    std::lock_guard lock(mutex_);
    if (auto found = decisions_.find(key); found != decisions_.end()) return found->second;
  }
  bool admitted = decide(command, caller);
  // A page decides how long its address is; a long one is decided again at
  // every call rather than kept.
  if (key.size() > max_cached_key) return admitted;
  std::lock_guard lock(mutex_);
  // The whole cache is dropped at the limit, so a 1025th key starts an empty one.
  if (decisions_.size() >= max_cached_decisions) decisions_.clear();
  // Does nothing if another thread stored the same key since the lookup.
  decisions_.emplace(std::move(key), admitted);
  return admitted;
}

bool Gate::decide(std::string_view command, const Caller& caller) const {
  ParsedCaller parsed{caller, std::nullopt, false};
  if (const auto* remote = std::get_if<RemotePage>(&caller.page)) {
    parsed.remote = true;
    parsed.remote_url = url::Url::try_parse(remote->url);
  }

  std::lock_guard lock(mutex_);
  if (!is_plugin_command(command)) return any_admits(tables_.app_callers, parsed);
  // Deny is asked first, so it wins over a matching allow entry.
  if (table_admits(tables_.deny, command, parsed)) return false;
  return table_admits(tables_.allow, command, parsed);
}

}  // namespace casement::detail
