#pragma once
// A draft as the page sends it (OfflineDraftPayload) and as the draft store
// keeps it (OfflineDraftRecord), with their JSON forms.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Optional members are absent when the page left the key out or sent null.
struct OfflineDraftPayload {
  std::optional<std::string> id;
  std::string from;
  std::vector<std::string> to;
  std::optional<std::vector<std::string>> cc;
  std::optional<std::vector<std::string>> bcc;
  std::string subject;
  std::optional<std::string> html_body;
  std::optional<std::string> text_body;
  std::optional<std::string> thread_id;
  std::optional<std::string> in_reply_to_email_id;
  std::optional<std::string> saved_at;

  bool operator==(const OfflineDraftPayload&) const = default;
};

struct OfflineDraftRecord {
  std::string id;
  OfflineDraftPayload payload;
  std::string saved_at;

  bool operator==(const OfflineDraftRecord&) const = default;
};

// Reads a payload from a JSON object (keys outside the record are ignored)
// or from an array of exactly its eleven values in the order of the members
// above. The error is the reader's detail, for example "missing field `to`"
// or "invalid type: null, expected a string"; the dispatcher puts it inside
// its invalid-arguments text.
casement::Result<OfflineDraftPayload> read_offline_draft_payload(const nlohmann::json& value);

// Reads a stored record: an object with "id", "payload" and "saved_at".
casement::Result<OfflineDraftRecord> read_offline_draft_record(const nlohmann::json& value);

// Whether read_offline_draft_record takes `value`, found without copying it.
bool reads_as_offline_draft_record(const nlohmann::json& value);

// Whether `value` is a stored record whose "id" is `id`.
bool record_has_id(const nlohmann::json& value, std::string_view id);

// The payload as the list answer shows it: all eleven keys, in member order,
// absent values as null.
nlohmann::ordered_json payload_answer_json(OfflineDraftPayload payload);

// The record as the file keeps it; keys of every object in lexicographic order.
nlohmann::json record_file_json(OfflineDraftRecord record);

// The id a saved draft gets: the page's id when present and not empty, else a
// new random version-4 UUID in lower case.
std::string decide_draft_id(const OfflineDraftPayload& payload);
std::string new_draft_uuid();

// UTC RFC 3339 text ending in "+00:00", with a fraction of 3, 6 or 9 digits
// only when the sub-second part is not zero (the fewest digits that hold it).
std::string format_save_time(std::chrono::system_clock::time_point time);

}  // namespace velto
