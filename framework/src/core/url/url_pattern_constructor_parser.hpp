#pragma once
// URL Pattern Standard: "parse a constructor string".

#include <string_view>

#include "casement/url/url_pattern.hpp"

namespace casement::url {

// Splits a constructor string into init components; throws PatternError.
UrlPatternInit parse_a_constructor_string(std::string_view input);

}  // namespace casement::url
