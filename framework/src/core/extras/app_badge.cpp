#include "app_badge.hpp"

namespace casement::detail {

namespace {

// More digits than any real count: a title such as "(2024) Report" has no
// count, and a longer number would not fit.
constexpr std::size_t most_digits = 6;

}  // namespace

AppBadge badge_of(std::optional<std::uint64_t> count) {
  if (!count) return {true, 0};
  if (*count == 0) return {};
  return {true, *count};
}

std::optional<std::uint64_t> count_in_title(std::string_view title) {
  if (!title.starts_with('(')) return std::nullopt;
  auto close = title.find(')');
  if (close == std::string_view::npos || close == 1 || close - 1 > most_digits) return std::nullopt;
  std::uint64_t count = 0;
  for (char c : title.substr(1, close - 1)) {
    if (c < '0' || c > '9') return std::nullopt;
    count = count * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // "(5) Inbox" or "(5)", never "(5)Inbox" read as part of a word.
  if (close + 1 < title.size() && title[close + 1] != ' ') return std::nullopt;
  return count;
}

std::string badged_title(std::string_view title, const AppBadge& badge) {
  if (!badge.shown || badge.count == 0) return std::string(title);
  return std::string(title) + " (" + std::to_string(badge.count) + ")";
}

std::string badge_line(const AppBadge& badge) {
  if (!badge.shown || badge.count == 0) return {};
  return std::to_string(badge.count) + " unread";
}

}  // namespace casement::detail
