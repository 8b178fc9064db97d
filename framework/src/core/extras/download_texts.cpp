/*
 * Builds the texts of download notices and the progress line, and recognises an attachment header.
 * Notice bodies that carry a path or a reason pass through markup_escaped, while summaries hold
 * the name as given. Nothing here keeps state between calls.
 */
#include "download_texts.hpp"

#include <cmath>

namespace casement::detail {

std::string markup_escaped(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  // Escapes in one pass, so the "&" of an entity it adds is not escaped again. A second call would
  // turn "&lt;" into "&amp;lt;", so each text must pass through once.
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

NoticeText finished_notice(std::string_view name, std::string_view path) {
  return {"Downloaded " + std::string(name), markup_escaped(path)};
}

std::optional<NoticeText> failed_notice(std::string_view name, const Failure& failure) {
  // A cancelled load is still told when the shell stopped it for a reason of its own.
  if (failure.cancelled && !failure.shell_reason) return std::nullopt;
  std::string reason = failure.reason.empty() ? "the download failed" : failure.reason;
  return NoticeText{"Could not download " + std::string(name), markup_escaped(reason)};
}

NoticeText progress_notice(std::string_view name) { return {"Downloading " + std::string(name), ""}; }

std::string progress_line(std::size_t count, std::optional<double> progress) {
  std::string line = "Downloading " + (count == 1 ? std::string("1 download") : std::to_string(count) + " downloads");
  if (!progress) return line;
  double clamped = *progress < 0 ? 0 : *progress > 1 ? 1 : *progress;
  // Rounds down, so 0.999 shows 99% and 100% appears only when the progress reaches 1.
  return line + ": " + std::to_string(static_cast<int>(std::floor(clamped * 100))) + "%";
}

bool is_attachment_disposition(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  constexpr std::string_view word = "attachment";
  // Keeps the loop's index inside the text.
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[i]) return false;
  }
  // "attachment" and "attachment;filename=a" pass, "attachments" does not. The size is compared
  // first, so the next character is read only when there is one.
  return text.size() == word.size() || text[word.size()] == ';' || text[word.size()] == ' ';
}

}  // namespace casement::detail
