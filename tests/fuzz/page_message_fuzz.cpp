// Bridge messages as a page (or a page forging the relay's messages) may send
// them: reading never crashes, and what is read or written back is JSON again.

#include "../../framework/src/core/page_message.hpp"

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
  using namespace casement::detail;
  using nlohmann::json;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  auto call = decode_page_call(text);
  auto salvaged = salvage_call_id(text);
  // A space in front takes the general reading: the same call or the same refusal.
  auto general = decode_page_call(" " + std::string(text));
  check(bool(call) == bool(general));
  if (call) {
    check(call.value().id == general.value().id && call.value().command == general.value().command &&
          call.value().args == general.value().args);
  } else {
    check(call.error().message == general.error().message);
  }
  if (call) {
    check(!call.value().command.empty());
    check(call.value().args.is_object());
    check(salvaged == call.value().id);
    auto answer = json::parse(encode_answer(call.value().id, true, call.value().args), nullptr, false);
    check(answer.is_object() && answer["id"] == call.value().id);
  } else {
    check(call.error().message.starts_with("malformed message: "));
    auto answer = json::parse(encode_answer(salvaged, false, call.error().message), nullptr, false);
    check(answer.is_object());
  }
  check(json::accept(encode_page_event(text, 1, text)));
  return 0;
}
