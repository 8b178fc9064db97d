#pragma once
// The draft list in the store file "offline-drafts.json" under the key
// "drafts"; other keys of the store are left as they are.

#include "offline_draft.hpp"

#include <casement/app.hpp>
#include <casement/result.hpp>

#include <vector>

namespace velto {

inline constexpr const char* drafts_store_file = "offline-drafts.json";
inline constexpr const char* drafts_key = "drafts";

struct DraftList {
  std::vector<OfflineDraftRecord> records;
  // The stored "drafts" value could not be read and the list reads as empty;
  // save_drafts keeps a copy of the store beside its file before replacing it.
  bool unreadable = false;
};

// The stored list; empty when there is none or it cannot be read. Fails only
// when the store cannot be opened.
casement::Result<DraftList> load_drafts(const casement::AppHandle& app);

// Replaces the stored list and writes the store file now. On a failed write
// the store in memory already holds the new list.
casement::Result<void> save_drafts(const casement::AppHandle& app, DraftList list);

// The same as loading the list, changing it and saving it whole, for one
// record: only that record is encoded again, not the whole list. When the
// stored list cannot be read it is kept aside and replaced, as save_drafts
// does with an unreadable list.
//
// Puts the record in place of the first stored record with its id, or
// appends it.
casement::Result<void> put_draft(const casement::AppHandle& app, OfflineDraftRecord record);
// Removes every stored record with this id; the file is written also when
// none matched.
casement::Result<void> erase_drafts(const casement::AppHandle& app, const std::string& id);

}  // namespace velto
