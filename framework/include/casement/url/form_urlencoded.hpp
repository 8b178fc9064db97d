#pragma once
// application/x-www-form-urlencoded reading (URL Standard).

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace casement::url {

// Name-value pairs in input order: pairs split on "&", name and value on the
// first "=", "+" read as a space, percent escapes decoded, ill-formed UTF-8
// replaced by U+FFFD.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input);

}  // namespace casement::url
