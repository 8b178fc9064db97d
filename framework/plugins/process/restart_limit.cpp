/*
 * Decides whether one more restart fits into the last minute. The earlier value is split into
 * times, stale ones are dropped, and the rest are counted and written back with the current time
 * at the end.
 */
#include "restart_limit.hpp"

#include <charconv>
#include <vector>

namespace casement::process {

namespace {

constexpr std::int64_t minute_ms = 60'000;

// The times in `text` ("t1,t2,..."); those that do not read are left out.
std::vector<std::int64_t> times_in(std::string_view text) {
  std::vector<std::int64_t> times;
  while (!text.empty() && times.size() < 16) {
    auto comma = text.find(',');
    auto part = text.substr(0, comma);
    std::int64_t time = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), time);
    // The whole part must be a number, so "12x" and an empty part are skipped.
    if (error == std::errc{} && end == part.data() + part.size()) times.push_back(time);
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return times;
}

}  // namespace

std::optional<std::string> next_restarts(std::string_view earlier, std::int64_t now_ms) {
  std::string kept;
  int recent = 0;
  for (auto time : times_in(earlier)) {
    if (time > now_ms || now_ms - time >= minute_ms) continue;  // older, or from another boot
    ++recent;
    kept += std::to_string(time) + ",";
  }
  // At now_ms 100000, "30000,50000,90000" loses 30000 (70000 ms old); two remain, so the result is
  // "50000,90000,100000".
  if (recent >= max_restarts_a_minute) return std::nullopt;
  return kept + std::to_string(now_ms);
}

}  // namespace casement::process
