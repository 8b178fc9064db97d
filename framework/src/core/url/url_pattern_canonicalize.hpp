#pragma once
// URL Pattern Standard: component canonicalisation (through the URL parser)
// and the processing of a URLPatternInit.

#include <optional>
#include <string>
#include <string_view>

#include "casement/url/url_pattern.hpp"

namespace casement::url {

// Each throws PatternError when the value cannot be canonicalised.
std::string canonicalize_a_protocol(std::string_view value);
std::string canonicalize_a_username(std::string_view value);
std::string canonicalize_a_password(std::string_view value);
std::string canonicalize_a_hostname(std::string_view value);
std::string canonicalize_an_ipv6_hostname(std::string_view value);
std::string canonicalize_a_port(std::string_view port_value,
                                std::optional<std::string_view> protocol_value = std::nullopt);
std::string canonicalize_a_pathname(std::string_view value);
std::string canonicalize_an_opaque_pathname(std::string_view value);
std::string canonicalize_a_search(std::string_view value);
std::string canonicalize_a_hash(std::string_view value);

enum class InitType { pattern, url };

// A URLPatternInit with every component present.
struct ProcessedInit {
  std::optional<std::string> protocol;
  std::optional<std::string> username;
  std::optional<std::string> password;
  std::optional<std::string> hostname;
  std::optional<std::string> port;
  std::optional<std::string> pathname;
  std::optional<std::string> search;
  std::optional<std::string> hash;
};

// "process a URLPatternInit"; `defaults` gives the starting component values.
ProcessedInit process_a_urlpatterninit(const UrlPatternInit& init, InitType type,
                                       const ProcessedInit& defaults);

std::string escape_a_pattern_string_utf8(std::string_view input);

}  // namespace casement::url
