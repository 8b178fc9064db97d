#include "casement/url/form_urlencoded.hpp"

#include "percent_encoding.hpp"

namespace casement::url {
namespace {

std::string decode_component(std::string_view bytes) {
  std::string plus_replaced(bytes);
  for (char& c : plus_replaced) {
    if (c == '+') c = ' ';
  }
  std::string decoded = percent_decode(plus_replaced);
  if (!is_valid_utf8(decoded)) decoded = to_valid_utf8(decoded);
  return decoded;
}

}  // namespace

// The application/x-www-form-urlencoded parser.
std::vector<std::pair<std::string, std::string>> parse_form_urlencoded(std::string_view input) {
  std::vector<std::pair<std::string, std::string>> output;
  // 1. Let sequences be the result of splitting input on 0x26 (&).
  std::size_t start = 0;
  while (start <= input.size()) {
    std::size_t end = input.find('&', start);
    if (end == std::string_view::npos) end = input.size();
    std::string_view bytes = input.substr(start, end - start);
    start = end + 1;
    // 3.1. If bytes is the empty byte sequence, then continue.
    if (bytes.empty()) continue;
    // 3.2-3.3. Name and value around the first "=".
    std::string_view name = bytes;
    std::string_view value;
    if (auto equals = bytes.find('='); equals != std::string_view::npos) {
      name = bytes.substr(0, equals);
      value = bytes.substr(equals + 1);
    }
    // 3.4-3.6. Replace "+" with spaces, percent-decode, UTF-8 decode.
    output.emplace_back(decode_component(name), decode_component(value));
  }
  return output;
}

}  // namespace casement::url
