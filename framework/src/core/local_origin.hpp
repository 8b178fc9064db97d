#pragma once
// What the application's local origin answers for a request path.

#include <casement/assets.hpp>
#include <casement/context.hpp>
#include <casement/url/url.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casement::detail {

// The local origin's identity: where the compiled-in assets are served.
inline constexpr std::string_view local_scheme = "casement";
inline constexpr std::string_view local_host = "localhost";

// Whether a page URL lies on the local origin (scheme and host compared).
bool is_local_url(const url::Url& url);

// The URL of a local asset path.
std::string local_url(std::string_view path);

struct LocalResponse {
  std::string body;
  std::string mime_type;
};

// Every path answers: an asset of that name, or the index page.
std::optional<LocalResponse> serve_local(const AssetTable& assets, std::string_view path);

// Development builds are those built without NDEBUG.
#ifdef NDEBUG
inline constexpr bool development_build = false;
#else
inline constexpr bool development_build = true;
#endif

using Headers = std::vector<std::pair<std::string, std::string>>;

// The headers every local response carries: the manifest's security
// "headers", then "Content-Security-Policy" from its "csp" (its "dev_csp"
// instead in development builds, when it has one). A name that is not an
// HTTP token, or a value with a control character, is left out.
Headers local_response_headers(const Config& config, bool for_development);

// The media type for an asset key, from its extension.
std::string mime_type_for(std::string_view key);

}  // namespace casement::detail
