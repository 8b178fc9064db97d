// Fuzz target for URL patterns. The input is a constructor string, a newline
// and a URL. Invariants: no crash, no sanitizer report; matching a URL gives
// the same answer through the URL and through its serialisation.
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

  // A compiled pattern's component strings need not compile again: fixed
  // text is canonicalised piece by piece, and pieces meet once what stood
  // between them goes (an empty group "{}?", a tab or newline), as in U+0585 "t"
  // and "sp" becoming the invalid label "xn--t-pdcsp". So that is no invariant.

  if (auto url = casement::url::Url::try_parse(url_text)) {
    bool by_url = pattern.value().test(*url);
    bool by_string = pattern.value().exec(url->href()).has_value();
    check(by_url == by_string);
  }
  return 0;
}
