#pragma once
// The framing between the page relay (the isolated world's script) and the
// back end that carries its messages, decided without the engine.
//
// A message is the document's origin, a line feed, its address, a line feed,
// the number of calls (at least 1), a line feed, and the calls' texts, one a
// line; the only call of a message may hold line feeds of its own. The empty
// message asks for answers owed. A reply is "1" while answers are still owed
// or "0", then each answer on a line of its own (an answer's JSON text holds
// no line feed).
//
// The relay's own announcement of a data: download has the word "download"
// where the count goes, and the download's address after it. Page scripts
// give only the calls' texts, so they cannot make one.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

struct RelayMessage {
  std::string origin;
  std::string url;
  std::vector<std::string> calls;
  std::string download;  // the announced download's address; no calls then

  friend bool operator==(const RelayMessage&, const RelayMessage&) = default;
};

// None for text that is not such a message: a part missing, a count that is
// not a plain decimal number of at least 1 (nor "download" with an address),
// or calls other than counted.
std::optional<RelayMessage> read_relay_message(std::string_view text);

std::string relay_reply(bool still_owed, const std::vector<std::string>& answers);

}  // namespace casement::detail
