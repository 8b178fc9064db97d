#pragma once
// The application's badge (the web's navigator.setAppBadge): a count, or a
// mark without a number, as the window title, the launcher entry and the
// tray show it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

struct AppBadge {
  bool shown = false;
  std::uint64_t count = 0;  // 0 while shown: a mark without a number
  friend bool operator==(const AppBadge&, const AppBadge&) = default;
};

// setAppBadge(): none for a mark, else the count; 0 clears it.
AppBadge badge_of(std::optional<std::uint64_t> count);

// The count of a document title that starts with one in parentheses, as web
// mails keep it ("(5) Inbox"); none for any other title.
std::optional<std::uint64_t> count_in_title(std::string_view title);

// The window's title with the count: "Title (3)"; the title alone without one.
std::string badged_title(std::string_view title, const AppBadge& badge);

// The tray tooltip's line for the badge ("3 unread"); empty without a count.
std::string badge_line(const AppBadge& badge);

}  // namespace casement::detail
