#pragma once
// The bridge's wire format between a page's API object and the native side.
//
// A call is the JSON text {"id": <call number>, "cmd": <command>, "args":
// <object, absent for none>}. Its answer is {"id": <the same number>, "ok":
// true|false, "value": <result, or the error text>}. An event for a page
// listener is {"event": <name>, "id": <listener id>, "payload": <value>}.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

struct PageCall {
  std::uint64_t id = 0;
  std::string command;
  nlohmann::json args = nlohmann::json::object();
};

// Messages nested deeper than this are refused before they are parsed.
inline constexpr std::size_t max_message_depth = 128;

// The error says what is wrong with the message, e.g. "malformed message: no command".
Result<PageCall> decode_page_call(std::string_view text);

// The call number of a message that could not be decoded, if it has one.
std::optional<std::uint64_t> salvage_call_id(std::string_view text);

// Object keys of `value` are written in the order it holds them.
std::string encode_answer(std::optional<std::uint64_t> id, bool ok, const nlohmann::ordered_json& value);

// `payload` is JSON text; text that is not JSON goes to the page as a string.
std::string encode_page_event(std::string_view event, std::uint64_t listener, std::string_view payload);

}  // namespace casement::detail
