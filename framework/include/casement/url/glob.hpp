#pragma once
// Globs for window labels.

#include <string_view>

namespace casement::url {

// "*" matches any run of characters (also none), "?" exactly one character;
// every other character matches itself. Characters are bytes.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace casement::url
