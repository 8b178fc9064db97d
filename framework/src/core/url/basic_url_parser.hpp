#pragma once
// The basic URL parser (URL Standard, "URL parsing"), with state overrides.

#include <optional>
#include <string_view>

#include "casement/url/url.hpp"

namespace casement::url {

enum class ParserState {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,
  hostname,
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// A short text naming why parsing failed.
struct ParseFailure {
  std::string_view kind;
};

// Parses `input` against `base` into a new record.
std::optional<UrlRecord> basic_url_parser(std::string_view input, const UrlRecord* base,
                                          ParseFailure* failure = nullptr);

// The same, into `url`, which must be a new (default) record; false on failure.
bool basic_url_parser_into(std::string_view input, const UrlRecord* base, UrlRecord& url,
                           ParseFailure* failure = nullptr);

// Runs the parser on an existing record from `state_override`, as the URL
// API's setters do. Returns false on failure; `url` may then be partly changed.
bool basic_url_parser(std::string_view input, UrlRecord& url, ParserState state_override);

// Path helpers shared with the serialiser.
bool is_windows_drive_letter(std::string_view s);
bool is_normalized_windows_drive_letter(std::string_view s);

}  // namespace casement::url
