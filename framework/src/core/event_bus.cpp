#include <casement/event_bus.hpp>

#include <algorithm>
#include <memory>

namespace casement {

ListenerId EventBus::listen(std::string name, EventHandler handler) {
  std::lock_guard lock(mutex_);
  ListenerId id = next_id_++;
  listeners_.push_back({id, std::move(name), std::make_shared<EventHandler>(std::move(handler))});
  return id;
}

void EventBus::unlisten(ListenerId id) {
  std::lock_guard lock(mutex_);
  std::erase_if(listeners_, [id](const Listener& listener) { return listener.id == id; });
}

void EventBus::emit(std::string_view name, std::string payload) {
  std::vector<std::shared_ptr<EventHandler>> targets;
  {
    std::lock_guard lock(mutex_);
    for (const auto& listener : listeners_) {
      if (listener.name == name) targets.push_back(listener.handler);
    }
  }
  const Event event{std::string(name), std::move(payload)};
  for (const auto& handler : targets) (*handler)(event);
}

}  // namespace casement
