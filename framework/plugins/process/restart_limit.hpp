#pragma once
// How often a run may restart the program: a page that restarts it in a loop
// would leave the user a window that never stays. The times of the earlier
// restarts of this chain of runs go to the next run in its environment.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement::process {

inline constexpr std::string_view restarts_variable = "CASEMENT_RECENT_RESTARTS";
inline constexpr int max_restarts_a_minute = 3;

// The variable's new value (the restarts of the last minute, `now_ms` last)
// when one more restart is allowed at `now_ms` (milliseconds of a clock
// that runs on across exec, e.g. CLOCK_MONOTONIC); none when
// max_restarts_a_minute restarts happened within the last minute. A value
// that cannot be read counts as no earlier restart.
std::optional<std::string> next_restarts(std::string_view earlier, std::int64_t now_ms);

}  // namespace casement::process
