#pragma once
// How long a window showing its "unreachable" page waits before it tries its
// page's server again: doubling from one second, then every 30 seconds for
// as long as the page shows. A network that comes back is tried at once.

#include <chrono>

namespace casement::detail {

// The wait before try number `attempt` (0 for the first).
std::chrono::seconds retry_delay(unsigned attempt);

}  // namespace casement::detail
