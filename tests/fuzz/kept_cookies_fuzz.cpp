// Fuzz target for the file of kept session cookies. The input is the file's
// text. Invariants: no crash, no sanitizer report, no hang; what decodes is
// within the file's limits and encodes to a text that decodes to the same
// cookies.
#include "core/extras/kept_cookies.hpp"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace casement::detail;
  auto cookies = decode_kept_cookies(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!cookies) return 0;
  check(cookies->size() <= kept_cookies_max_count);
  for (const auto& cookie : *cookies) {
    check(cookie.name.size() + cookie.value.size() + cookie.domain.size() + cookie.path.size() <=
          kept_cookie_max_bytes);
  }
  auto again = decode_kept_cookies(encode_kept_cookies(*cookies));
  check(again && *again == *cookies);
  return 0;
}
