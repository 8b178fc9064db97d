// Fuzz target for the commands' argument reading. The input is the JSON text
// of an argument value; every command's reader reads it. Invariants: no
// crash, no sanitizer report; a refusal names the command and one of its
// keys in the invalid-arguments form, and only after the keys before it read;
// a text that was read is the text that was sent.
#include "commands/args.hpp"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

using nlohmann::json;

void check(bool condition) {
  if (!condition) std::abort();
}

const json* find(const json& args, std::string_view key) {
  if (!args.is_object()) return nullptr;
  auto found = args.find(key);
  return found == args.end() ? nullptr : &*found;
}

bool sent_text(const json& args, std::string_view key, const std::string& text) {
  const json* value = find(args, key);
  return value && value->is_string() && value->get_ref<const std::string&>() == text;
}

// A refusal of `command` names one of `keys` (in reading order); every key
// before it was present, and a missing-key refusal names a key that is missing.
template <class Result>
void check_refusal(const Result& read, const json& args, std::string_view command,
                   std::initializer_list<std::string_view> keys) {
  if (read) return;
  const std::string& message = read.error().message;
  for (auto key : keys) {
    std::string prefix = "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: ";
    if (message.rfind(prefix, 0) == 0) {
      std::string missing = prefix + "command " + std::string(command) + " missing required key " + std::string(key);
      check((message == missing) == (find(args, key) == nullptr));
      return;
    }
    check(find(args, key) != nullptr);
  }
  check(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto args = json::parse(data, data + size, nullptr, false);
  if (args.is_discarded()) return 0;

  auto notification = velto::read_show_notification_args(args);
  check_refusal(notification, args, "show_notification", {"title", "body", "threadId"});
  if (notification) {
    check(sent_text(args, "title", notification.value().title));
    check(sent_text(args, "body", notification.value().body));
    const auto& thread_id = notification.value().thread_id;
    check(thread_id ? sent_text(args, "threadId", *thread_id) : !find(args, "threadId") || find(args, "threadId")->is_null());
  }

  auto save = velto::read_save_offline_draft_args(args);
  check_refusal(save, args, "save_offline_draft", {"payload"});

  auto remove = velto::read_delete_offline_draft_args(args);
  check_refusal(remove, args, "delete_offline_draft", {"id"});
  if (remove) check(sent_text(args, "id", remove.value().id));

  auto open = velto::read_open_external_url_args(args);
  check_refusal(open, args, "open_external_url", {"url"});
  if (open) check(sent_text(args, "url", open.value().url));
  return 0;
}
