#pragma once
// The arguments of the shell's commands, each read once into its record, key
// by key in the command's order with the framework's argument reader; reading
// stops at the first key that fails, with the invalid-arguments text that the
// page gets.

#include "offline_draft.hpp"

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace velto {

struct ShowNotificationArgs {
  std::string title;
  std::string body;
  std::optional<std::string> thread_id;  // "threadId"; missing or null reads as absent
};

struct SaveOfflineDraftArgs {
  OfflineDraftPayload payload;
};

struct DeleteOfflineDraftArgs {
  std::string id;
};

struct OpenExternalUrlArgs {
  std::string url;
};

// `args` is the call's argument value; keys the command does not name are
// ignored, and a value that is no object has none of the keys.
casement::Result<ShowNotificationArgs> read_show_notification_args(const nlohmann::json& args);
casement::Result<SaveOfflineDraftArgs> read_save_offline_draft_args(const nlohmann::json& args);
casement::Result<DeleteOfflineDraftArgs> read_delete_offline_draft_args(const nlohmann::json& args);
casement::Result<OpenExternalUrlArgs> read_open_external_url_args(const nlohmann::json& args);

}  // namespace velto
