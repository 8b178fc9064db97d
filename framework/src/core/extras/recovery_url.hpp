#pragma once
// The URL of a recovery page: the local page with the URL to go back to in
// its query ("url"), and that URL read back from it.

#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

std::string recovery_page_url(std::string_view local_page_url, std::string_view back_to);

// The "url" of a recovery page's URL; none for any other URL, or when it
// is not an http or https URL.
std::optional<std::string> recovery_target(std::string_view page_url, std::string_view local_page_url);

}  // namespace casement::detail
