#pragma once
// What the user reads about downloads: the notices' texts (their bodies are
// markup to the notification server, so every text put into one is escaped),
// whether an ending is told at all, which response is a download, and the
// progress line.

#include <optional>
#include <string>
#include <string_view>

namespace casement::detail {

// `text` with "&", "<" and ">" as entities, the three that markup outside a
// tag reads: shown as written by a server that reads the body as markup.
std::string markup_escaped(std::string_view text);

struct NoticeText {
  std::string summary;
  std::string body;  // escaped
};

// "Downloaded NAME", with the saved file's path as the body.
NoticeText finished_notice(std::string_view name, std::string_view path);

// How a download that saved nothing ended.
struct Failure {
  std::string reason;           // the shell's own reason, or the engine's message
  bool shell_reason = false;    // the shell stopped it and said why
  bool cancelled = false;       // the engine reports a cancelled load
};

// "Could not download NAME" with the reason as the body; nothing for a load
// that was only cancelled (the user's Cancel, or the first leg of a
// redirect, which the engine cancels and starts again as a new download):
// neither is a failure.
std::optional<NoticeText> failed_notice(std::string_view name, const Failure& failure);

// The progress notice of one long download: "Downloading NAME".
NoticeText progress_notice(std::string_view name);

// The activity line for `count` long downloads and their combined progress
// (0 to 1; none when no length is known): "Downloading 2 downloads: 40%".
std::string progress_line(std::size_t count, std::optional<double> progress);

// Whether a Content-Disposition header value makes a response an attachment,
// as the engine reads it: "attachment" as the first token, in any case,
// after blanks, ending the value or followed by ";" or a space.
bool is_attachment_disposition(std::string_view disposition);

}  // namespace casement::detail
