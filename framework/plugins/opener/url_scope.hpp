#pragma once
// Which URLs a page may ask the opener to open.

#include <string_view>

namespace casement::opener {

// True when `url` matches one of the default set's patterns "mailto:*",
// "tel:*", "http://*" and "https://*", where "*" is any run of characters.
bool page_may_open(std::string_view url);

}  // namespace casement::opener
