// The relay's messages as the isolated world sends them, or anything else:
// reading never crashes or reserves beyond the text, and a message read is
// exactly the text written again from its parts.

#include "../../framework/src/core/relay_message.hpp"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto message = casement::detail::read_relay_message(text);
  if (!message) return 0;
  check(message->origin.find('\n') == std::string::npos && message->url.find('\n') == std::string::npos);
  std::string head = message->origin + "\n" + message->url + "\n";
  // A download announcement: an address and no calls.
  check(message->calls.empty() != message->download.empty());
  if (!message->download.empty()) {
    check(head + "download\n" + message->download == text);
    return 0;
  }
  std::string again = head + std::to_string(message->calls.size()) + "\n";
  for (std::size_t i = 0; i < message->calls.size(); ++i) {
    if (i > 0) again += '\n';
    again += message->calls[i];
  }
  check(again == text);
  return 0;
}
