#pragma once
// The application event bus: named events with JSON-text payloads. A
// listener listens for the application as a whole or for one window; a
// window's listeners may belong to the page it shows. `emit` reaches every
// listener of the name, `emit_to` the listeners of one window. Safe to use
// from any thread; handlers run on the emitting thread, outside the bus's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct Event {
  std::string name;
  std::string payload;  // JSON text
};

using EventHandler = std::function<void(const Event&)>;
using ListenerId = std::uint64_t;

// Whose listener it is: the application's (no window), a window's, or a
// page's in that window (which ends with the page's document).
struct ListenerOwner {
  std::string window;
  bool page = false;
};

class EventBus {
 public:
  ListenerId listen(std::string name, EventHandler handler, ListenerOwner owner = {});
  // As listen, unless `owner` holds `limit` listeners already: then none.
  std::optional<ListenerId> listen_within(std::string name, EventHandler handler, ListenerOwner owner,
                                          std::size_t limit);
  void unlisten(ListenerId id);
  // Removes a page listener of `window` only; false when `id` is not one.
  bool unlisten_page(ListenerId id, std::string_view window);
  // Removes every page listener of `window` (its document has gone).
  void forget_pages(std::string_view window);
  // Removes every listener (the application has ended).
  void clear();

  // Whether any listener listens for `name` now (a sender may then skip
  // making a payload that nobody would get).
  bool has_listeners(std::string_view name);
  void emit(std::string_view name, std::string payload);
  void emit_to(std::string_view window, std::string_view name, std::string payload);

 private:
  struct Listener {
    ListenerId id;
    std::string name;
    ListenerOwner owner;
    std::shared_ptr<EventHandler> handler;
  };
  void deliver(std::string_view name, std::string payload, const std::string_view* window);

  std::mutex mutex_;
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace casement
