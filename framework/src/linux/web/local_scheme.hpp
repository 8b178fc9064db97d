#pragma once
// The local origin: compiled-in assets served on the "casement" scheme.

#include "core/local_origin.hpp"

#include <casement/assets.hpp>

#include <string>
#include <string_view>

namespace casement::linux_backend {

using detail::local_host;
using detail::local_scheme;
using detail::local_url;

// Serves the assets of one run on the local scheme for as long as it lives
// (made and destroyed on the loop thread). The engine keeps a scheme's
// handler for the life of the web context (web_context()), so the handler
// is registered with it once; it serves whatever run is current, and refuses
// every request when none is.
class LocalScheme {
 public:
  // Every response carries `headers` (see detail::local_response_headers).
  LocalScheme(const AssetTable& assets, detail::Headers headers);
  ~LocalScheme();
  LocalScheme(const LocalScheme&) = delete;
  LocalScheme& operator=(const LocalScheme&) = delete;
};

}  // namespace casement::linux_backend
