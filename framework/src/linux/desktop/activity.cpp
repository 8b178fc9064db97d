/*
 * Keeps one text for the whole process and calls the registered watchers when a different text is
 * set.
 */
#include "desktop/activity.hpp"

#include <map>

namespace casement::linux_backend {

namespace {

struct Activity {
  std::string text;
  unsigned next_id = 1;
  std::map<unsigned, std::function<void()>> watchers;
};

Activity& activity() {
  static Activity state;
  return state;
}

}  // namespace

void set_activity_text(std::string text) {
  auto& state = activity();
  if (state.text == text) return;
  state.text = std::move(text);
  // The round runs over this copy: a watcher dropped during it is still called, and one added
  // waits for the next change.
  auto watchers = state.watchers;  // a watcher may unwatch
  for (auto& [id, changed] : watchers) changed();
}

const std::string& activity_text() { return activity().text; }

unsigned watch_activity(std::function<void()> changed) {
  auto& state = activity();
  unsigned id = state.next_id++;
  state.watchers.emplace(id, std::move(changed));
  return id;
}

void unwatch_activity(unsigned id) { activity().watchers.erase(id); }

}  // namespace casement::linux_backend
