#pragma once
// What a window does when its page's process ends: load the page again, once;
// a second end within a minute shows the "page stopped" page instead; and
// further ends within a minute of the last do nothing, so that a page that
// ends its process every time it loads can never make the window loop.

#include <chrono>
#include <optional>

namespace casement::detail {

enum class CrashResponse { reload, show_stopped_page, nothing };

class CrashGuard {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::seconds window{60};

  CrashResponse on_process_ended(Clock::time_point now);

 private:
  std::optional<Clock::time_point> last_end_;
  int ends_in_a_row_ = 0;  // ends each within a minute of the one before
};

}  // namespace casement::detail
