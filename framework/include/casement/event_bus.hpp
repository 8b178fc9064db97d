#pragma once
// The application event bus: named events with JSON-text payloads, delivered
// to every listener of the name. Safe to use from any thread; handlers run on
// the emitting thread, outside the bus's lock.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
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

class EventBus {
 public:
  ListenerId listen(std::string name, EventHandler handler);
  void unlisten(ListenerId id);
  void emit(std::string_view name, std::string payload);

 private:
  struct Listener {
    ListenerId id;
    std::string name;
    std::shared_ptr<EventHandler> handler;
  };
  std::mutex mutex_;
  std::vector<Listener> listeners_;
  ListenerId next_id_ = 1;
};

}  // namespace casement
