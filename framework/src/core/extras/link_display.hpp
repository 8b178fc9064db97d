#pragma once
// The address of the link under the pointer, as a line at the bottom of the
// window shows it: its host set apart to be emphasised, shortened in the
// middle to fit, never inside the host, and a warning when the link's text
// names another address than the one it goes to.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

struct LinkDisplay {
  std::string before_host;  // "https://"
  std::string host;         // "mail.example.com"
  std::string after_host;   // ":8443/path?query#fragment"
  // The link's text looks like an address of another host.
  bool leads_elsewhere = false;
  friend bool operator==(const LinkDisplay&, const LinkDisplay&) = default;
};

// The ellipsis that marks where a shortened address was cut.
inline constexpr std::string_view cut_mark = "…";

// The link to `href` whose text is `label`; none when `href` is not a URL.
std::optional<LinkDisplay> describe_link(std::string_view href, std::string_view label);

// The display in at most `width` characters (the cut mark counting one):
// the part after the host loses its middle first, then the part before it;
// the host is never cut, even when it alone is wider.
LinkDisplay fit_link(LinkDisplay display, std::size_t width);

}  // namespace casement::detail
