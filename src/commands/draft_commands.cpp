#include "draft_commands.hpp"

#include "draft_store.hpp"

#include <algorithm>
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
  auto loaded = load_drafts(app);
  if (!loaded) return loaded.error();
  DraftList list = std::move(loaded).value();

  std::string id = decide_draft_id(payload);
  std::string saved_at = format_save_time(std::chrono::system_clock::now());
  OfflineDraftRecord record{id, payload, saved_at};
  record.payload.id = id;
  record.payload.saved_at = saved_at;

  auto same = std::find_if(list.records.begin(), list.records.end(),
                           [&](const OfflineDraftRecord& stored) { return stored.id == id; });
  if (same != list.records.end()) {
    *same = std::move(record);
  } else {
    list.records.push_back(std::move(record));
  }
  if (auto saved = save_drafts(app, std::move(list)); !saved) return saved.error();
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
  auto loaded = load_drafts(app);
  if (!loaded) return loaded.error();
  DraftList list = std::move(loaded).value();
  std::erase_if(list.records, [&](const OfflineDraftRecord& stored) { return stored.id == id; });
  return save_drafts(app, std::move(list));
}

}  // namespace velto
