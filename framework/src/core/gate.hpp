#pragma once
// The permission gate: decides every page call from the command's name, the
// calling window's label and the calling page's context, before any handler
// runs. A call that no entry admits is refused.

#include <casement/access.hpp>
#include <casement/command.hpp>

#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace casement::detail {

struct Caller {
  std::string window;   // label of the window showing the page
  std::string webview;  // label of the web view (a window's own view has the window's label)
  PageContext page;
};

class Gate {
 public:
  explicit Gate(AccessTables tables) : tables_(std::move(tables)) {}

  // Plug-in commands ("plugin:<name>|<command>") must be allowed by an entry
  // and denied by none; the application's own commands are admitted from the
  // callers of any capability.
  bool admits(std::string_view command, const Caller& caller) const;

  // The decisions kept: at most max_cached_decisions, each of a command and
  // caller that together take at most max_cached_key bytes.
  static constexpr std::size_t max_cached_decisions = 1024;
  static constexpr std::size_t max_cached_key = 4096;
  std::size_t cached_bytes() const;

 private:
  bool decide(std::string_view command, const Caller& caller) const;

  // The tables never change after start, yet are read under one lock, held
  // only for the lookup.
  mutable std::mutex mutex_;
  AccessTables tables_;
  // Decisions already taken, by command and caller: a page calls the same
  // few commands from the same address again and again. Bounded.
  mutable std::unordered_map<std::string, bool> decisions_;

};

bool is_plugin_command(std::string_view command);

}  // namespace casement::detail
