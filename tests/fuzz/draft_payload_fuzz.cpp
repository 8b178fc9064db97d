// Fuzz target for the draft payload reader and the stored record reader. The
// input is the JSON text of a payload. Invariants: no crash, no sanitizer
// report; a payload that was read keeps every text it was sent, and the
// record made of it reads back from its file form as the same record; the
// quick check of a stored record takes exactly what the reader takes; the
// list answer has the eleven keys in member order.
#include "commands/offline_draft.hpp"

#include <nlohmann/json.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using nlohmann::json;

void check(bool condition) {
  if (!condition) std::abort();
}

// The value the page sent for the member at `index` (object key or array slot).
const json* sent(const json& value, const char* key, std::size_t index) {
  if (value.is_array()) return &value[index];
  auto found = value.find(key);
  return found == value.end() ? nullptr : &*found;
}

constexpr std::array<const char*, 11> keys = {"id",         "from",      "to",        "cc",
                                              "bcc",        "subject",   "html_body", "text_body",
                                              "thread_id",  "in_reply_to_email_id", "saved_at"};

// Values reach the readers from page messages and store files, both nested
// at most a few hundred levels; copying a value recurses once a level.
bool deeper_than(const json& value, std::size_t limit) {
  if (!value.is_structured()) return false;
  if (limit == 0) return true;
  for (const auto& element : value) {
    if (deeper_than(element, limit - 1)) return true;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = json::parse(data, data + size, nullptr, false);
  if (value.is_discarded() || deeper_than(value, 256)) return 0;

  auto payload = velto::read_offline_draft_payload(value);
  // A record of the value as the file could hold it: read as the payload is.
  const json stored{{"id", "x"}, {"payload", value}, {"saved_at", "t"}};
  auto record = velto::read_offline_draft_record(stored);
  check(record.ok() == payload.ok());
  // The check a save makes of the stored list, without copying, agrees with the reader.
  check(velto::reads_as_offline_draft_record(stored) == record.ok());
  if (!payload) {
    check(!payload.error().message.empty());
    return 0;
  }
  const auto& read = payload.value();
  check(record.value().payload == read);
  check(*sent(value, "from", 1) == read.from);
  check(*sent(value, "subject", 5) == read.subject);
  check(*sent(value, "to", 2) == json(read.to));
  const json* html = sent(value, "html_body", 6);
  check(read.html_body ? *html == *read.html_body : html == nullptr || html->is_null());

  auto answer = velto::payload_answer_json(read);
  check(answer.size() == keys.size());
  std::size_t i = 0;
  for (const auto& [key, member] : answer.items()) check(key == keys[i++]);

  velto::OfflineDraftRecord kept{"id", read, "2026-12-15T10:15:00+00:00"};
  auto back = velto::read_offline_draft_record(velto::record_file_json(kept));
  check(back.ok() && back.value() == kept);
  return 0;
}
