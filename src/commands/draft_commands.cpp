/*
 * Saves, lists and deletes drafts on top of the draft store. Each command takes the same lock
 * before touching the store and holds it until it returns, so the store functions must not call
 * back into these commands.
 */
#include "draft_commands.hpp"

#include "draft_store.hpp"

#include <chrono>
#include <mutex>

namespace velto {

namespace {

// Held by one draft command from its read of the list to its completed write.
std::mutex& draft_list_mutex() {
  static std::mutex mutex;
  return mutex;
}

}  // namespace

casement::Result<std::string> save_offline_draft(const casement::AppHandle& app, const OfflineDraftPayload& payload) {
  std::lock_guard lock(draft_list_mutex());
  std::string id = decide_draft_id(payload);
  // Taken under the lock, so a save that waited is stamped when its turn comes.
  std::string saved_at = format_save_time(std::chrono::system_clock::now());
  OfflineDraftRecord record{id, payload, saved_at};
  // The id and time stand both in the record and in its payload; setting both keeps the listed
  // payload in step with the stored record.
  record.payload.id = id;
  record.payload.saved_at = saved_at;
  if (auto saved = put_draft(app, std::move(record)); !saved) return saved.error();
  return id;
}

casement::Result<nlohmann::ordered_json> list_offline_drafts(const casement::AppHandle& app) {
  std::lock_guard lock(draft_list_mutex());
  auto loaded = load_drafts(app);
  if (!loaded) return loaded.error();
  nlohmann::ordered_json answer = nlohmann::ordered_json::array();
  for (auto& record : loaded.value().records) answer.push_back(payload_answer_json(std::move(record.payload)));
  return answer;
}

casement::Result<void> delete_offline_draft(const casement::AppHandle& app, const std::string& id) {
  std::lock_guard lock(draft_list_mutex());
  return erase_drafts(app, id);
}

}  // namespace velto
