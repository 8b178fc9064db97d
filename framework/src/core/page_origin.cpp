#include "page_origin.hpp"

namespace casement::detail {

bool origin_fits(std::string_view origin, const url::Url& url) {
  if (origin.empty() || origin == "null" || !url.has_host()) return false;
  // Scheme, host and a port that is not the scheme's default, as the engine
  // writes an origin; also for schemes the URL standard gives opaque origins.
  return origin == url.protocol() + "//" + url.host();
}

}  // namespace casement::detail
