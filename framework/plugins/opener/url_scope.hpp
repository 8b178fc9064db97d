#pragma once
// Which URLs a page may ask the opener to open.

#include <string_view>

namespace casement::opener {

// True when `url` matches one of the default set's patterns "mailto:*",
// "tel:*", "http://*" and "https://*", where "*" is any run of characters,
// and is a URL the system may be handed (casement/url/system_handoff.hpp).
bool page_may_open(std::string_view url);

}  // namespace casement::opener
