#pragma once
// UTS #46 ToASCII with the settings the URL Standard uses.

#include <optional>
#include <string>
#include <string_view>

namespace casement::url {

// CheckHyphens=false, CheckBidi=true, CheckJoiners=true, UseSTD3ASCIIRules=false,
// Transitional_Processing=false, VerifyDnsLength=false. `domain` is valid UTF-8.
std::optional<std::string> uts46_to_ascii(std::string_view domain);

}  // namespace casement::url
