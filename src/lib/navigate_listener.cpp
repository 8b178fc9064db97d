#include "navigate_listener.hpp"

#include "app_constants.hpp"

namespace velto {

void register_navigate_listener(casement::AppHandle& app) {
  // Opening the thread named by the event is still to come; the listener is
  // registered at its place in the start-up order already.
  app.listen(std::string(navigate_event), [](const casement::Event&) {});
}

}  // namespace velto
