// Fuzz target for URL patterns. The input is a constructor string, a newline
// and a URL. Invariants: no crash, no sanitizer report; a compiled pattern's
// normalised component strings compile again; matching a URL gives the same
// answer through the URL and through its serialisation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "casement/url/glob.hpp"
#include "casement/url/url.hpp"
#include "casement/url/url_pattern.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

// The init members lose one trailing ":" (protocol) or one leading "?" or "#"
// (search, hash), so those are added back.
casement::url::UrlPatternInit normalised_init(const casement::url::UrlPattern& pattern) {
  casement::url::UrlPatternInit init;
  init.protocol = pattern.protocol() + ":";
  init.username = pattern.username();
  init.password = pattern.password();
  init.hostname = pattern.hostname();
  init.port = pattern.port();
  init.pathname = pattern.pathname();
  init.search = "?" + pattern.search();
  init.hash = "#" + pattern.hash();
  return init;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view pattern_text = input;
  std::string_view url_text;
  if (auto newline = input.find('\n'); newline != std::string_view::npos) {
    pattern_text = input.substr(0, newline);
    url_text = input.substr(newline + 1);
  }

  (void)casement::url::glob_match(pattern_text, url_text);

  casement::url::UrlPatternOptions options;
  options.any_search_when_empty = size % 2 == 1;
  options.any_hash_when_empty = size % 3 == 1;
  options.any_path_when_root = size % 5 == 1;
  auto pattern = casement::url::UrlPattern::compile(pattern_text, options,
                                                    std::string_view("https://base.test/a/b"));
  if (!pattern.ok()) return 0;

  // Part-by-part canonicalisation need not be idempotent (a fixed "7" then "."
  // become "0.0.0.7." and then "0.0.0.7"), but a normalised pattern compiles.
  // Except where the standard's own algorithms make it otherwise: the hostname
  // pattern "\[" is an IPv6 one by its first two code points and normalises
  // to "[", too short to be one and no valid hostname; and a tab or newline
  // between two tokens is removed from the fixed text, so that the tokens
  // meet ("*\r*+" becomes "**+", which does not parse).
  auto again = casement::url::UrlPattern::compile(normalised_init(pattern.value()));
  bool joins_tokens = pattern_text.find_first_of("\t\r") != std::string_view::npos;
  check(again.ok() || joins_tokens || pattern.value().hostname() == "[");

  if (auto url = casement::url::Url::try_parse(url_text)) {
    bool by_url = pattern.value().test(*url);
    bool by_string = pattern.value().exec(url->href()).has_value();
    check(by_url == by_string);
  }
  return 0;
}
