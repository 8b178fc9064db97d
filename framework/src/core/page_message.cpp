#include "page_message.hpp"

#include <casement/json_depth.hpp>

namespace casement::detail {
namespace {

using nlohmann::json;

constexpr std::string_view malformed = "malformed message: ";

// JSON text never holds a raw NUL byte, and the parser would take one for
// the end of its input, so text with one is not JSON.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Error refuse(std::string_view why) { return Error{std::string(malformed) + std::string(why)}; }

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

Result<PageCall> decode_page_call(std::string_view text) {
  if (json_text_deeper_than(text, max_message_depth)) {
    return refuse("nested deeper than " + std::to_string(max_message_depth) + " levels");
  }
  json message = has_nul(text) ? json(json::value_t::discarded) : json::parse(text, nullptr, false);
  if (message.is_discarded()) return refuse("not JSON");
  if (!message.is_object()) return refuse("not an object");

  PageCall call;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_unsigned()) return refuse("no call number");
  call.id = id->get<std::uint64_t>();

  auto command = message.find("cmd");
  if (command == message.end() || !command->is_string() || command->get_ref<const std::string&>().empty()) {
    return refuse("no command");
  }
  call.command = command->get<std::string>();

  auto args = message.find("args");
  if (args != message.end() && !args->is_null()) {
    if (!args->is_object()) return refuse("the arguments are not an object");
    call.args = std::move(*args);
  }
  return call;
}

std::optional<std::uint64_t> salvage_call_id(std::string_view text) {
  if (json_text_deeper_than(text, max_message_depth) || has_nul(text)) return std::nullopt;
  json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return std::nullopt;
  auto id = message.find("id");
  if (id == message.end() || !id->is_number_unsigned()) return std::nullopt;
  return id->get<std::uint64_t>();
}

std::string encode_answer(std::optional<std::uint64_t> id, bool ok, const nlohmann::ordered_json& value) {
  std::string out = "{\"id\":";
  out += id ? std::to_string(*id) : "null";
  out += ok ? ",\"ok\":true,\"value\":" : ",\"ok\":false,\"value\":";
  out += value.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  out += '}';
  return out;
}

std::string encode_page_event(std::string_view event, std::uint64_t listener, std::string_view payload) {
  std::string out = "{\"event\":";
  out += dump(json(std::string(event)));
  out += ",\"id\":" + std::to_string(listener) + ",\"payload\":";
  if (payload.empty()) {
    out += "null";
  } else if (!has_nul(payload) && !json_text_deeper_than(payload, max_message_depth) && json::accept(payload)) {
    out += payload;
  } else {
    out += dump(json(std::string(payload)));
  }
  out += '}';
  return out;
}

}  // namespace casement::detail
