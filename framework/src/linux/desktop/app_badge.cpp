/*
 * Holds the process's one badge; a change is stored first, then sent to the launcher entry, then
 * told to the watchers, which can read it through app_badge.
 */
#include "desktop/app_badge.hpp"

#include "desktop/launcher_entry.hpp"

#include <map>

namespace casement::linux_backend {

namespace {

struct BadgeState {
  detail::AppBadge badge;
  unsigned next_id = 1;
  std::map<unsigned, std::function<void()>> watchers;
};

BadgeState& badge_state() {
  static BadgeState state;
  return state;
}

}  // namespace

void set_app_badge(const std::string& desktop_id, detail::AppBadge badge) {
  auto& state = badge_state();
  if (state.badge == badge) return;
  state.badge = badge;
  // Shown with 3 sends 3; shown with 0, or hidden, sends none, which takes the number off the
  // launcher.
  update_launcher_count(desktop_id, badge.shown && badge.count > 0 ? std::optional(badge.count) : std::nullopt);
  auto watchers = state.watchers;  // a watcher may unwatch
  for (auto& [id, changed] : watchers) changed();
}

const detail::AppBadge& app_badge() { return badge_state().badge; }

unsigned watch_app_badge(std::function<void()> changed) {
  auto& state = badge_state();
  unsigned id = state.next_id++;
  state.watchers.emplace(id, std::move(changed));
  return id;
}

void unwatch_app_badge(unsigned id) { badge_state().watchers.erase(id); }

}  // namespace casement::linux_backend
