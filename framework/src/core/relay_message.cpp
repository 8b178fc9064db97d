/*
 * Splits a relayed text into its header lines and the calls behind them, and joins answers back
 * into one reply. Reading moves a single offset through the text, and the pieces become owned
 * strings only when the message is built.
 */
#include "relay_message.hpp"

#include <charconv>

namespace casement::detail {

namespace {

// `at` moves past the line feed only on success; a last piece without a line feed yields nothing
// and leaves it in place.
std::optional<std::string_view> next_line(std::string_view text, std::size_t& at) {
  std::size_t end = text.find('\n', at);
  if (end == std::string_view::npos) return std::nullopt;
  std::string_view line = text.substr(at, end - at);
  at = end + 1;
  return line;
}

}  // namespace

std::optional<RelayMessage> read_relay_message(std::string_view text) {
  std::size_t at = 0;
  auto origin = next_line(text, at);
  auto url = next_line(text, at);
  auto count_text = next_line(text, at);
  if (!origin || !url || !count_text) return std::nullopt;
  if (*count_text == "download") {
    std::string_view address = text.substr(at);
    if (address.empty()) return std::nullopt;
    return RelayMessage{std::string(*origin), std::string(*url), {}, std::string(address)};
  }
  std::size_t count = 0;
  auto [end, failed] = std::from_chars(count_text->data(), count_text->data() + count_text->size(), count);
  // from_chars stops at the first character that is no digit, so comparing `end` with the line's
  // end rejects "2x".
  if (failed != std::errc{} || end != count_text->data() + count_text->size() || count == 0) return std::nullopt;

  RelayMessage message{std::string(*origin), std::string(*url), {}, {}};
  std::string_view rest = text.substr(at);
  if (count == 1) {
    message.calls.emplace_back(rest);
    return message;
  }
  // Never more calls than lines: a count cannot make the reader reserve or
  // loop beyond what the text holds.
  std::size_t line_feeds = 0;
  for (char c : rest) line_feeds += c == '\n';
  // Line feeds part the calls, so "a\nb\nc" has two of them and passes for a count of 3 only.
  if (line_feeds + 1 != count) return std::nullopt;
  message.calls.reserve(count);
  for (std::size_t from = 0;;) {
    std::size_t line_end = rest.find('\n', from);
    if (line_end == std::string_view::npos) {
      message.calls.emplace_back(rest.substr(from));
      return message;
    }
    message.calls.emplace_back(rest.substr(from, line_end - from));
    from = line_end + 1;
  }
}

std::string relay_reply(bool still_owed, const std::vector<std::string>& answers) {
  std::string text = still_owed ? "1" : "0";
  for (const auto& answer : answers) {
    text += '\n';
    text += answer;
  }
  return text;
}

}  // namespace casement::detail
