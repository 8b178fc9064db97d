#pragma once
// What the application's local origin answers for a request path.

#include <casement/assets.hpp>
#include <casement/url/url.hpp>

#include <optional>
#include <string>
#include <string_view>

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

// The media type for an asset key, from its extension.
std::string mime_type_for(std::string_view key);

}  // namespace casement::detail
