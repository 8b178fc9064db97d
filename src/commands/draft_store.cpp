#include "draft_store.hpp"

#include <store/store.hpp>

namespace velto {

namespace {

using nlohmann::json;

// Every element must read as a record; otherwise the whole value is unreadable.
DraftList read_list(const json& value) {
  if (!value.is_array()) return DraftList{{}, true};
  DraftList list;
  list.records.reserve(value.size());
  for (const auto& element : value) {
    auto record = read_offline_draft_record(element);
    if (!record) return DraftList{{}, true};
    list.records.push_back(std::move(record).value());
  }
  return list;
}

}  // namespace

casement::Result<DraftList> load_drafts(const casement::AppHandle& app) {
  auto store = casement::store::open(app, drafts_store_file);
  if (!store) return store.error();
  DraftList list;
  store.value()->read(drafts_key, [&](const json* value) {
    if (value) list = read_list(*value);
  });
  return list;
}

casement::Result<void> save_drafts(const casement::AppHandle& app, DraftList list) {
  auto store = casement::store::open(app, drafts_store_file);
  if (!store) return store.error();
  // Nothing is replaced that has not been kept: an unreadable value goes to a
  // file beside the store's first, and stays in place when that fails.
  if (list.unreadable) {
    if (auto kept = store.value()->set_aside(); !kept) return kept.error();
  }
  json array = json::array();
  array.get_ref<json::array_t&>().reserve(list.records.size());
  for (auto& record : list.records) array.push_back(record_file_json(std::move(record)));
  store.value()->set(drafts_key, std::move(array));
  return store.value()->save();
}

}  // namespace velto
