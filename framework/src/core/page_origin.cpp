#include "page_origin.hpp"

#include <casement/url/url.hpp>

namespace casement::detail {

bool origin_fits(std::string_view origin, std::string_view url) {
  if (origin.empty() || origin == "null") return false;
  auto parsed = url::Url::try_parse(url);
  if (!parsed || !parsed->has_host()) return false;
  // Scheme, host and a port that is not the scheme's default, as the engine
  // writes an origin; also for schemes the URL standard gives opaque origins.
  return origin == parsed->protocol() + "//" + parsed->host();
}

}  // namespace casement::detail
