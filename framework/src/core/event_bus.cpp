/*
 * Keeps a list of named listeners behind one mutex and hands each event to those whose name, and
 * window if one is given, match. Registration, removal and lookup work on the list under the lock.
 * Both ways of emitting go through deliver, which gathers the matching handlers under the lock and
 * calls them after releasing it.
 */
#include <casement/event_bus.hpp>

#include <algorithm>
#include <memory>

namespace casement {

ListenerId EventBus::listen(std::string name, EventHandler handler, ListenerOwner owner) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_id_++;
  listeners_.push_back(
      {id, std::move(name), std::move(owner), std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

std::optional<ListenerId> EventBus::listen_within(std::string name, EventHandler handler, ListenerOwner owner,
                                                  std::size_t limit) {
  std::lock_guard lock(mutex_);
  // Counting and adding happen under the same lock, so two threads cannot both take the last
  // place. Listeners count together when page and window are both equal; a limit of 0 refuses
  // every one.
  auto held = std::count_if(listeners_.begin(), listeners_.end(), [&](const Listener& listener) {
    return listener.owner.page == owner.page && listener.owner.window == owner.window;
  });
  if (static_cast<std::size_t>(held) >= limit) return std::nullopt;
  ListenerId id = next_id_++;
  listeners_.push_back(
      {id, std::move(name), std::move(owner), std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const Listener& listener) { return listener.id == id; });
}

// The id alone is not enough: a listener of another window, or one not owned by a page, stays and
// the answer is false.
bool EventBus::unlisten_page(ListenerId id, std::string_view window) {
  std::lock_guard lock(mutex_);
  return std::erase_if(listeners_, [&](const Listener& listener) {
           return listener.id == id && listener.owner.page && listener.owner.window == window;
         }) > 0;
}

void EventBus::forget_pages(std::string_view window) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_,
                [&](const Listener& listener) { return listener.owner.page && listener.owner.window == window; });
}

void EventBus::clear() {
  std::vector<Listener> gone;
  {
    std::lock_guard lock(mutex_);
    gone.swap(listeners_);
  }
  // Handlers are destroyed outside the lock: they may hold what uses the bus.
}

bool EventBus::has_listeners(std::string_view name) {
  std::lock_guard lock(mutex_);
  return std::any_of(listeners_.begin(), listeners_.end(), [&](const Listener& listener) { return listener.name == name; });
}

void EventBus::emit(std::string_view name, std::string payload) { deliver(name, std::move(payload), nullptr); }

void EventBus::emit_to(std::string_view window, std::string_view name, std::string payload) {
  deliver(name, std::move(payload), &window);
}

void EventBus::deliver(std::string_view name, std::string payload, const std::string_view* window) {
  std::vector<std::shared_ptr<EventHandler>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      if (listener.name != name) continue;
      // A null window means no filter. With a window given, a listener whose owner names none is
      // passed over, even when the given name is empty too.
      if (window && (listener.owner.window.empty() || listener.owner.window != *window)) continue;
      targets.push_back(listener.handler);
    }
  }
  const Event event{std::string(name), std::move(payload)};
  // Handlers run on the emitting thread without the lock, so they may call the bus themselves. The
  // shared pointers keep a handler alive if it is removed meanwhile, so it can still be called
  // once after unlisten has returned.
  for (const auto& handler : targets) (*handler)(event);
}

}  // namespace casement
