#include "args.hpp"

#include "json_types.hpp"

#include <utility>

namespace velto {

namespace {

using casement::Error;
using casement::Result;
using nlohmann::json;

constexpr std::string_view expected_text = "a string";

// The arguments of one command, read key by key.
class ArgReader {
 public:
  ArgReader(std::string_view command, const json& args) : command_(command), args_(args) {}

  // The value of a required key, or the missing-key text.
  Result<const json*> required(std::string_view key) const {
    const json* value = find(key);
    if (!value) return Error{missing_required_key(command_, key)};
    return value;
  }

  Result<std::string> required_text(std::string_view key) const {
    auto value = required(key);
    if (!value) return value.error();
    return text(key, *value.value());
  }

  // Missing and null both read as absent.
  Result<std::optional<std::string>> optional_text(std::string_view key) const {
    const json* value = find(key);
    if (!value || value->is_null()) return std::optional<std::string>();
    auto read = text(key, *value);
    if (!read) return read.error();
    return std::optional<std::string>(std::move(read).value());
  }

  Error invalid(std::string_view key, std::string_view detail) const {
    return Error{invalid_args(command_, key, detail)};
  }

 private:
  const json* find(std::string_view key) const {
    if (!args_.is_object()) return nullptr;
    auto found = args_.find(key);
    return found == args_.end() ? nullptr : &*found;
  }

  Result<std::string> text(std::string_view key, const json& value) const {
    if (!value.is_string()) return invalid(key, invalid_type(value, expected_text));
    return value.get<std::string>();
  }

  std::string_view command_;
  const json& args_;
};

}  // namespace

std::string invalid_args(std::string_view command, std::string_view key, std::string_view detail) {
  std::string text = "invalid args `";
  text.append(key).append("` for command `").append(command).append("`: ").append(detail);
  return text;
}

std::string missing_required_key(std::string_view command, std::string_view key) {
  std::string detail = "command ";
  detail.append(command).append(" missing required key ").append(key);
  return invalid_args(command, key, detail);
}

Result<ShowNotificationArgs> read_show_notification_args(const json& args) {
  ArgReader reader("show_notification", args);
  auto title = reader.required_text("title");
  if (!title) return title.error();
  auto body = reader.required_text("body");
  if (!body) return body.error();
  auto thread_id = reader.optional_text("threadId");
  if (!thread_id) return thread_id.error();
  return ShowNotificationArgs{std::move(title).value(), std::move(body).value(), std::move(thread_id).value()};
}

Result<SaveOfflineDraftArgs> read_save_offline_draft_args(const json& args) {
  ArgReader reader("save_offline_draft", args);
  auto value = reader.required("payload");
  if (!value) return value.error();
  auto payload = read_offline_draft_payload(*value.value());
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
