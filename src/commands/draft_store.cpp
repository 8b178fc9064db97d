#include "draft_store.hpp"

#include <store/store.hpp>

#include <algorithm>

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

// The same verdict as read_list, without copying the records.
bool list_unreadable(const casement::store::Store& store) {
  bool unreadable = false;
  store.read(drafts_key, [&](const json* value) {
    unreadable = value && (!value->is_array() ||
                           !std::all_of(value->begin(), value->end(), reads_as_offline_draft_record));
  });
  return unreadable;
}

// A readable list is changed in place through `change`, which encodes only
// the record it puts; an unreadable one is replaced whole by what the change
// leaves of an empty list (save_drafts keeps it aside first). The change
// fails only when the value is no longer an array: a page's set of the same
// store came in between, and the list is then just as unreadable. Either way
// the store file is written now.
template <class Change>
casement::Result<void> change_list(const casement::AppHandle& app, DraftList if_unreadable, Change change) {
  auto store = casement::store::open(app, drafts_store_file);
  if (!store) return store.error();
  if (!list_unreadable(*store.value()) && change(*store.value())) return store.value()->save();
  if_unreadable.unreadable = true;
  return save_drafts(app, std::move(if_unreadable));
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

casement::Result<void> put_draft(const casement::AppHandle& app, OfflineDraftRecord record) {
  return change_list(app, DraftList{{record}}, [&](casement::store::Store& store) {
    const std::string id = record.id;
    return store.put_element(drafts_key, record_file_json(std::move(record)),
                             [&](const json& stored) { return record_has_id(stored, id); });
  });
}

casement::Result<void> erase_drafts(const casement::AppHandle& app, const std::string& id) {
  return change_list(app, DraftList{}, [&](casement::store::Store& store) {
    return store.erase_elements(drafts_key, [&](const json& stored) { return record_has_id(stored, id); });
  });
}

}  // namespace velto
