#pragma once
// Whether a bridge call's document may be judged by its address: the gate
// decides on the URL, and only for a document whose origin, as the engine
// computed it, is the origin that URL names.

#include <casement/url/url.hpp>

#include <string_view>

namespace casement::detail {

// False for an opaque origin ("null", e.g. a document served with a
// sandbox policy), an empty one, a URL without a host, and an origin other
// than the URL's scheme, host and port.
bool origin_fits(std::string_view origin, const url::Url& url);

}  // namespace casement::detail
