#pragma once

#include <string_view>

namespace casement {

// The framework's name, as it appears in user agents and about information.
inline constexpr std::string_view framework_name = "Casement";
inline constexpr std::string_view framework_version = "0.4.0";

}  // namespace casement
