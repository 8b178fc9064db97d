/*
 * Turns text into the string handed to the system for opening: url_for_system parses it, has
 * may_hand_to_system check the parsed scheme against a fixed list, then picks the caller's own
 * spelling or the parser's serialisation.
 */
#include <casement/url/system_handoff.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace casement::url {

namespace {

constexpr std::array<std::string_view, 4> system_schemes{"http", "https", "mailto", "tel"};

bool is_control_or_space_edge(std::string_view text) {
  auto control = [](unsigned char c) { return c < 0x20 || c == 0x7f; };
  if (std::any_of(text.begin(), text.end(), control)) return true;
  return !text.empty() && (text.front() == ' ' || text.back() == ' ');
}

// Whether `text` begins with "<scheme>:", in any case.
bool starts_with_scheme(std::string_view text, std::string_view scheme) {
  if (text.size() <= scheme.size() || text[scheme.size()] != ':') return false;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    // Only `text` is lowered, so `scheme` must already be lower-case, as the four listed ones are.
    if (std::tolower(static_cast<unsigned char>(text[i])) != scheme[i]) return false;
  }
  return true;
}

}  // namespace

bool may_hand_to_system(const Url& url) {
  return std::find(system_schemes.begin(), system_schemes.end(), url.scheme()) != system_schemes.end();
}

casement::Result<std::string> url_for_system(std::string_view text) {
  auto parsed = Url::try_parse(text);
  if (!parsed) return casement::Error{"the URL is not valid"};
  if (!may_hand_to_system(*parsed)) {
    return casement::Error{"the scheme \"" + parsed->scheme() +
                           "\" is not opened outside; only http, https, mailto and tel are"};
  }
  if (!is_control_or_space_edge(text) && starts_with_scheme(text, parsed->scheme())) return std::string(text);
  return parsed->href();
}

}  // namespace casement::url
