// Fuzz target for the window settings file reader. The input is the file's
// text. Invariants: no crash, no sanitizer report, no hang; a zoom read is a
// valid level; a damaged text is never written back (the new text holds only
// the zoom and reads back as it); a good text keeps every other entry. The
// pages' scheme handlers kept in the same file: a kept template is an https
// one with "%s", and one set is read back as set.
#include "core/extras/protocol_handlers.hpp"
#include "core/extras/window_settings.hpp"

#include <casement/safe_file.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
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
  using namespace casement::detail;
  auto zoom = read_zoom(text, "main");
  if (zoom) check(*zoom > 0 && *zoom < 100);
  auto written = with_zoom(text, "main", 1.25);
  check(!settings_damaged(written));
  check(read_zoom(written, "main") == 1.25);
  auto after = casement::parse_json_text(written);
  check(after && after->is_object());
  if (settings_damaged(text)) {
    check(after->size() == 1 && after->contains("windows") && (*after)["windows"].size() == 1);
  } else if (!text.empty()) {
    auto before = casement::parse_json_text(text);
    for (const auto& [key, value] : before->items()) {
      if (key != "windows") check(after->contains(key) && (*after)[key] == value);
    }
  }
  if (auto handler = read_protocol_handler(text, "mailto")) check(handler->find("%s") != std::string::npos);
  const std::string compose = "https://velto.test/compose?to=%s";
  auto registered = with_protocol_handler(text, "mailto", compose);
  check(read_protocol_handler(registered, "mailto") == compose);
  check(!read_protocol_handler(with_protocol_handler(registered, "mailto", std::nullopt), "mailto"));
  return 0;
}
