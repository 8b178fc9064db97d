#include "dispatcher.hpp"

namespace velto {

bool dispatch_command(casement::CommandCall&) {
  // No command is served yet: every call is refused as not found.
  return false;
}

}  // namespace velto
