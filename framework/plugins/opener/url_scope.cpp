#include "url_scope.hpp"

#include <array>

namespace casement::opener {

bool page_may_open(std::string_view url) {
  static constexpr std::array<std::string_view, 4> prefixes{"mailto:", "tel:", "http://", "https://"};
  for (auto prefix : prefixes) {
    if (url.starts_with(prefix)) return true;
  }
  return false;
}

}  // namespace casement::opener
