#include "url_scope.hpp"

#include <casement/url/system_handoff.hpp>

#include <array>

namespace casement::opener {

bool page_may_open(std::string_view url) {
  static constexpr std::array<std::string_view, 4> prefixes{"mailto:", "tel:", "http://", "https://"};
  for (auto prefix : prefixes) {
    // The text must also be a URL of those schemes, read as the engine reads it.
    if (url.starts_with(prefix)) return url::url_for_system(url).ok();
  }
  return false;
}

}  // namespace casement::opener
