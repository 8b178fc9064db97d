#pragma once
// ASCII case folding for the protocol parts of text (schemes, hosts, field
// names), which never lowercases beyond ASCII as the locale might.

#include <string>
#include <string_view>

namespace casement::detail {

inline std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

}  // namespace casement::detail
