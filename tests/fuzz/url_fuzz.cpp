// Fuzz target for the URL parser. Invariants: no crash, no sanitizer report,
// and a serialisation parses back to itself, also against a base.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "casement/url/form_urlencoded.hpp"
#include "casement/url/url.hpp"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

void check_round_trip(const casement::url::Url& url) {
  const std::string href = url.href();
  auto again = casement::url::Url::try_parse(href);
  check(again.has_value());
  check(again->href() == href);
  // Every getter runs without fault.
  (void)url.origin();
  (void)url.host();
  (void)url.search();
  (void)url.hash();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (auto url = casement::url::Url::try_parse(input)) check_round_trip(*url);

  static const auto base = casement::url::Url::try_parse("https://user:pw@example.com:8080/a/b/c?q=1#f");
  static const auto file_base = casement::url::Url::try_parse("file:///C:/dir/file");
  if (auto url = casement::url::Url::try_parse(input, &*base)) check_round_trip(*url);
  if (auto url = casement::url::Url::try_parse(input, &*file_base)) check_round_trip(*url);

  (void)casement::url::parse_form_urlencoded(input);
  return 0;
}
