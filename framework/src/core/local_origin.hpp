#pragma once
// What the application's local origin answers for a request path.

#include <casement/assets.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

struct LocalResponse {
  std::string body;
  std::string mime_type;
};

// Every path answers: an asset of that name, or the index page.
std::optional<LocalResponse> serve_local(const AssetTable& assets, std::string_view path);

// The media type for an asset key, from its extension.
std::string mime_type_for(std::string_view key);

}  // namespace casement::detail
