#pragma once
// Punycode (RFC 3492), for IDNA labels.

#include <optional>
#include <string>
#include <string_view>

namespace casement::url {

// Encodes code points; nothing on overflow.
std::optional<std::string> punycode_encode(std::u32string_view input);
// Decodes ASCII text; nothing when it is not valid Punycode.
std::optional<std::u32string> punycode_decode(std::string_view input);

}  // namespace casement::url
