/*
 * Turns the JSON arguments of four commands into typed records. Each function gives its command's
 * name to a reader, takes the keys one at a time and returns the first error, so a record is built
 * only when every key has passed.
 */
#include "args.hpp"

#include <casement/args.hpp>

#include <utility>

namespace velto {

using casement::ArgReader;
using casement::Result;
using nlohmann::json;

Result<ShowNotificationArgs> read_show_notification_args(const json& args) {
  ArgReader reader("show_notification", args);
  auto title = reader.required_text("title");
  if (!title) return title.error();
  auto body = reader.required_text("body");
  if (!body) return body.error();
  // An absent thread id is a success holding an empty optional; only a failed read stops here.
  auto thread_id = reader.optional_text("threadId");
  if (!thread_id) return thread_id.error();
  return ShowNotificationArgs{std::move(title).value(), std::move(body).value(), std::move(thread_id).value()};
}

Result<SaveOfflineDraftArgs> read_save_offline_draft_args(const json& args) {
  ArgReader reader("save_offline_draft", args);
  auto value = reader.required("payload");
  if (!value) return value.error();
  auto payload = read_offline_draft_payload(*value.value());
  // The payload has its own reader, which knows nothing of the command; its message is wrapped
  // here with the command's reader and the key.
  if (!payload) return reader.invalid("payload", payload.error().message);
  return SaveOfflineDraftArgs{std::move(payload).value()};
}

Result<DeleteOfflineDraftArgs> read_delete_offline_draft_args(const json& args) {
  ArgReader reader("delete_offline_draft", args);
  auto id = reader.required_text("id");
  if (!id) return id.error();
  return DeleteOfflineDraftArgs{std::move(id).value()};
}

Result<OpenExternalUrlArgs> read_open_external_url_args(const json& args) {
  ArgReader reader("open_external_url", args);
  auto url = reader.required_text("url");
  if (!url) return url.error();
  return OpenExternalUrlArgs{std::move(url).value()};
}

}  // namespace velto
