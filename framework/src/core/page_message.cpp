#include "page_message.hpp"

#include <casement/json_depth.hpp>

#include <charconv>

namespace casement::detail {
namespace {

using nlohmann::json;

constexpr std::string_view malformed = "malformed message: ";

// JSON text never holds a raw NUL byte, and the parser would take one for
// the end of its input, so text with one is not JSON.
bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

Error refuse(std::string_view why) { return Error{std::string(malformed) + std::string(why)}; }

std::string dump(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Takes `prefix` off the front of `text`, if it is there.
bool take(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// A call number as JSON writes an unsigned integer: digits, no leading zero.
std::optional<std::uint64_t> take_call_number(std::string_view& text) {
  std::size_t digits = 0;
  while (digits < text.size() && is_digit(text[digits])) ++digits;
  if (digits == 0 || (text[0] == '0' && digits > 1)) return std::nullopt;
  std::uint64_t number = 0;
  if (std::from_chars(text.data(), text.data() + digits, number).ec != std::errc{}) return std::nullopt;
  text.remove_prefix(digits);
  return number;
}

// A command name of printable ASCII, without escapes, up to its closing quote.
std::optional<std::string_view> take_plain_name(std::string_view& text) {
  std::size_t length = 0;
  for (; length < text.size() && text[length] != '"'; ++length) {
    if (text[length] < 0x20 || text[length] > 0x7e || text[length] == '\\') return std::nullopt;
  }
  if (length == 0 || length == text.size()) return std::nullopt;
  std::string_view name = text.substr(0, length);
  text.remove_prefix(length);
  return name;
}

// The page API writes every call as {"id":N,"cmd":"...","args":{...}}, in
// that order and without spaces. Such a text is read here without building a
// tree for the whole message; anything else is left to the general reading,
// which gives the same call for these texts.
std::optional<PageCall> read_usual_call(std::string_view text) {
  if (!take(text, "{\"id\":") || !text.ends_with('}')) return std::nullopt;
  text.remove_suffix(1);
  auto id = take_call_number(text);
  if (!id || !take(text, ",\"cmd\":\"")) return std::nullopt;
  auto command = take_plain_name(text);
  if (!command || !take(text, "\",\"args\":")) return std::nullopt;

  PageCall call{*id, std::string(*command), json::object()};
  if (text == "{}") return call;
  json args = json::parse(text, nullptr, false);
  if (!args.is_object()) return std::nullopt;
  call.args = std::move(args);
  return call;
}

}  // namespace

Result<PageCall> decode_page_call(std::string_view text) {
  if (json_text_deeper_than(text, max_message_depth)) {
    return refuse("nested deeper than " + std::to_string(max_message_depth) + " levels");
  }
  if (has_nul(text)) return refuse("not JSON");
  if (auto usual = read_usual_call(text)) return std::move(*usual);

  json message = json::parse(text, nullptr, false);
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
