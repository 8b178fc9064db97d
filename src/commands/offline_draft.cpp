/*
 * Converts drafts between JSON and the payload and record structs, and supplies the ids and time
 * texts that go with them. Reading is driven by the fields table: objects are looked up by key,
 * arrays by position, and each row's reader stores its value through a member pointer. A second,
 * copy-free path answers only whether a value would be read, and has to accept the same values as
 * the reading path. Writing goes through payload_json, whose key order depends on the JSON type it
 * is instantiated with. Errors are returned as results, and the first one ends the reading.
 */
#include "offline_draft.hpp"

#include <casement/args.hpp>

#include <uuid/uuid.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <ctime>
#include <string_view>

namespace velto {

namespace {

using casement::Error;
using casement::Result;
using nlohmann::json;

constexpr std::string_view expected_text = "a string";
constexpr std::string_view expected_texts = "a sequence";
constexpr std::string_view expected_payload = "struct OfflineDraftPayload";
// Sizes the table and fixes the accepted array length. With fewer rows than this the last entries
// would hold null pointers; the length error further down spells the number out as well.
constexpr std::size_t payload_fields = 11;

Result<std::string> read_text(const json& value) {
  if (!value.is_string()) return Error{casement::invalid_type(value, expected_text)};
  return value.get<std::string>();
}

Result<std::vector<std::string>> read_texts(const json& value) {
  if (!value.is_array()) return Error{casement::invalid_type(value, expected_texts)};
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (const auto& element : value) {
    // One element of another type fails the whole list, and the error describes that element, not
    // the array.
    if (!element.is_string()) return Error{casement::invalid_type(element, expected_text)};
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

// Optional values: null reads as absent; anything else must be of the type.
template <class T, class Reader>
Result<std::optional<T>> read_optional(const json& value, Reader read) {
  // The outer result tells success from failure, the inner optional tells present from absent, so
  // null is a success holding nothing.
  if (value.is_null()) return std::optional<T>();
  auto read_value = read(value);
  if (!read_value) return read_value.error();
  return std::optional<T>(std::move(read_value).value());
}

// One reader per field, in the order of the payload's members. `value` is
// null when the key is missing from an object.
using FieldReader = std::optional<Error> (*)(const json& value, OfflineDraftPayload& payload);

// Member is a template argument, so each instantiation is a plain function whose address fits
// FieldReader and can stand in the table.
template <auto Member>
std::optional<Error> text_field(const json& value, OfflineDraftPayload& payload) {
  auto read = read_text(value);
  if (!read) return read.error();
  payload.*Member = std::move(read).value();
  return std::nullopt;
}

// An empty array is accepted here: the field must be a list of strings, but the list need not hold
// one.
template <auto Member>
std::optional<Error> texts_field(const json& value, OfflineDraftPayload& payload) {
  auto read = read_texts(value);
  if (!read) return read.error();
  payload.*Member = std::move(read).value();
  return std::nullopt;
}

template <auto Member>
std::optional<Error> optional_text_field(const json& value, OfflineDraftPayload& payload) {
  auto read = read_optional<std::string>(value, read_text);
  if (!read) return read.error();
  payload.*Member = std::move(read).value();
  return std::nullopt;
}

template <auto Member>
std::optional<Error> optional_texts_field(const json& value, OfflineDraftPayload& payload) {
  auto read = read_optional<std::vector<std::string>>(value, read_texts);
  if (!read) return read.error();
  payload.*Member = std::move(read).value();
  return std::nullopt;
}

bool is_text(const json& value) { return value.is_string(); }
bool is_texts(const json& value) {
  return value.is_array() && std::all_of(value.begin(), value.end(), is_text);
}

// One row of the table. read and is_of_type must agree on what they accept, or payload_reads and
// the real reader would give different answers for the same value.
struct Field {
  const char* key;
  bool required;
  FieldReader read;
  bool (*is_of_type)(const json& value);  // what read accepts, null aside
};

// The row order is part of the format: element i of an array payload is read by row i, and the
// first missing required key is chosen in this order. A new member needs a row here, the matching
// count, and its own line in payload_json.
const std::array<Field, payload_fields> fields = {{
    {"id", false, optional_text_field<&OfflineDraftPayload::id>, is_text},
    {"from", true, text_field<&OfflineDraftPayload::from>, is_text},
    {"to", true, texts_field<&OfflineDraftPayload::to>, is_texts},
    {"cc", false, optional_texts_field<&OfflineDraftPayload::cc>, is_texts},
    {"bcc", false, optional_texts_field<&OfflineDraftPayload::bcc>, is_texts},
    {"subject", true, text_field<&OfflineDraftPayload::subject>, is_text},
    {"html_body", false, optional_text_field<&OfflineDraftPayload::html_body>, is_text},
    {"text_body", false, optional_text_field<&OfflineDraftPayload::text_body>, is_text},
    {"thread_id", false, optional_text_field<&OfflineDraftPayload::thread_id>, is_text},
    {"in_reply_to_email_id", false, optional_text_field<&OfflineDraftPayload::in_reply_to_email_id>, is_text},
    {"saved_at", false, optional_text_field<&OfflineDraftPayload::saved_at>, is_text},
}};

// Whether the field's reader would take `value` (null: the key is missing).
bool field_reads(const Field& field, const json* value) {
  // A missing key and an explicit null count alike here: fine for an optional field, a refusal for
  // a required one. The readers agree, since text and list readers reject null.
  if (!value || value->is_null()) return !field.required;
  return field.is_of_type(*value);
}

// Whether read_offline_draft_payload would take `value`, without its copies.
bool payload_reads(const json& value) {
  if (value.is_object()) {
    return std::all_of(fields.begin(), fields.end(), [&](const Field& field) {
      auto found = value.find(field.key);
      return field_reads(field, found == value.end() ? nullptr : &*found);
    });
  }
  // The length is checked first, so the loop below can index all the elements.
  if (!value.is_array() || value.size() != payload_fields) return false;
  for (std::size_t i = 0; i < payload_fields; ++i) {
    if (!field_reads(fields[i], &value[i])) return false;
  }
  return true;
}

// False for a missing key as well as for a value of another type, null included.
bool text_at(const json& object, const char* key) {
  auto found = object.find(key);
  return found != object.end() && found->is_string();
}

// Values of the wrong type are reported before missing keys; of the missing
// required keys the first in member order is named.
Result<OfflineDraftPayload> read_payload_object(const json& object) {
  OfflineDraftPayload payload;
  const char* first_missing = nullptr;
  for (const auto& field : fields) {
    auto found = object.find(field.key);
    if (found == object.end()) {
      // Only remembered, not returned, because a later field may still have a wrong type. {"to":
      // 5} reports the type of to, although from is missing and comes earlier; {"to": []} reports
      // from.
      if (field.required && !first_missing) first_missing = field.key;
      continue;
    }
    if (auto error = field.read(*found, payload)) return *error;
  }
  if (first_missing) return Error{"missing field `" + std::string(first_missing) + "`"};
  return payload;
}

Result<OfflineDraftPayload> read_payload_array(const json& array) {
  if (array.size() != payload_fields) {
    return Error{"invalid length " + std::to_string(array.size()) + ", expected " + std::string(expected_payload) +
                 " with 11 elements"};
  }
  OfflineDraftPayload payload;
  // Positions cannot be left out, so an absent optional value has to be sent as null. A null in a
  // required position fails with a type error, not a missing field.
  for (std::size_t i = 0; i < payload_fields; ++i) {
    if (auto error = fields[i].read(array[i], payload)) return *error;
  }
  return payload;
}

// An absent value becomes an explicit null, so the key is still written. The text or list is moved
// out, not copied.
json optional_json(std::optional<std::string>&& value) { return value ? json(std::move(*value)) : json(nullptr); }
json optional_json(std::optional<std::vector<std::string>>&& value) {
  return value ? json(std::move(*value)) : json(nullptr);
}

// Assigns the keys in member order. ordered_json keeps that order, while plain json sorts them, so
// one body serves both the answer and the file. The payload's members are moved from, so the
// caller must not use them afterwards.
template <class Json>
Json payload_json(OfflineDraftPayload&& payload) {
  Json out = Json::object();
  out["id"] = optional_json(std::move(payload.id));
  out["from"] = std::move(payload.from);
  out["to"] = std::move(payload.to);
  out["cc"] = optional_json(std::move(payload.cc));
  out["bcc"] = optional_json(std::move(payload.bcc));
  out["subject"] = std::move(payload.subject);
  out["html_body"] = optional_json(std::move(payload.html_body));
  out["text_body"] = optional_json(std::move(payload.text_body));
  out["thread_id"] = optional_json(std::move(payload.thread_id));
  out["in_reply_to_email_id"] = optional_json(std::move(payload.in_reply_to_email_id));
  out["saved_at"] = optional_json(std::move(payload.saved_at));
  return out;
}

}  // namespace

Result<OfflineDraftPayload> read_offline_draft_payload(const json& value) {
  if (value.is_object()) return read_payload_object(value);
  if (value.is_array()) return read_payload_array(value);
  return Error{casement::invalid_type(value, expected_payload)};
}

// Checks in stages: object, presence of the three keys, type of the two texts, then the payload
// with its own detailed error. The record's id and saved_at are taken from the outer object and
// are not compared with the optional ones inside the payload.
Result<OfflineDraftRecord> read_offline_draft_record(const json& value) {
  if (!value.is_object()) return Error{"a draft record is not an object"};
  auto id = value.find("id");
  auto payload = value.find("payload");
  auto saved_at = value.find("saved_at");
  if (id == value.end() || payload == value.end() || saved_at == value.end()) {
    return Error{"a draft record lacks id, payload or saved_at"};
  }
  if (!id->is_string() || !saved_at->is_string()) return Error{"a draft record's id or saved_at is not a text"};
  auto read_payload = read_offline_draft_payload(*payload);
  if (!read_payload) return read_payload.error();
  return OfflineDraftRecord{id->get<std::string>(), std::move(read_payload).value(), saved_at->get<std::string>()};
}

// Mirrors the checks of read_offline_draft_record and gives up at the first failure; a change to
// either must be made in both.
bool reads_as_offline_draft_record(const json& value) {
  if (!value.is_object() || !text_at(value, "id") || !text_at(value, "saved_at")) return false;
  auto payload = value.find("payload");
  return payload != value.end() && payload_reads(*payload);
}

// Looks at the id alone and compares it in place, so a record with an unreadable payload still
// matches.
bool record_has_id(const json& value, std::string_view id) {
  if (!value.is_object()) return false;
  auto found = value.find("id");
  return found != value.end() && found->is_string() && found->get_ref<const std::string&>() == id;
}

nlohmann::ordered_json payload_answer_json(OfflineDraftPayload payload) {
  return payload_json<nlohmann::ordered_json>(std::move(payload));
}

json record_file_json(OfflineDraftRecord record) {
  // nlohmann::json keeps object keys sorted.
  json out = json::object();
  out["id"] = std::move(record.id);
  out["payload"] = payload_json<json>(std::move(record.payload));
  out["saved_at"] = std::move(record.saved_at);
  return out;
}

std::string new_draft_uuid() {
  uuid_t uuid;
  uuid_generate_random(uuid);
  // A UUID in text form has 36 characters, and uuid_unparse_lower adds the terminating zero.
  char text[37];
  uuid_unparse_lower(uuid, text);
  return text;
}

std::string decide_draft_id(const OfflineDraftPayload& payload) {
  // An empty id is treated like an absent one, so a draft never gets an empty id.
  if (payload.id && !payload.id->empty()) return *payload.id;
  return new_draft_uuid();
}

std::string format_save_time(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  auto since_epoch = time.time_since_epoch();
  // floor, unlike a truncating cast, rounds down for times before 1970 too, which keeps the
  // remainder from 0 to 999999999. Half a second before the epoch becomes second -1 plus 500000000
  // ns, written as 23:59:59.500.
  auto seconds = floor<std::chrono::seconds>(since_epoch);
  auto nanos = duration_cast<nanoseconds>(since_epoch - seconds).count();

  std::time_t whole = seconds.count();
  std::tm utc{};
  gmtime_r(&whole, &utc);
  char text[64];
  // tm counts years from 1900 and months from 0, hence the two additions.
  int length = std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", utc.tm_year + 1900, utc.tm_mon + 1,
                             utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  std::string out(text, static_cast<std::size_t>(length));
  if (nanos != 0) {
    char fraction[32];
    // The coarsest unit that divides evenly is chosen, and zero padding keeps the place value:
    // 5000000 ns gives ".005", 120500000 gives ".120500", and 1 gives ".000000001".
    if (nanos % 1'000'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%03lld", static_cast<long long>(nanos / 1'000'000));
    } else if (nanos % 1'000 == 0) {
      std::snprintf(fraction, sizeof fraction, ".%06lld", static_cast<long long>(nanos / 1'000));
    } else {
      std::snprintf(fraction, sizeof fraction, ".%09lld", static_cast<long long>(nanos));
    }
    out += fraction;
  }
  return out + "+00:00";
}

}  // namespace velto
