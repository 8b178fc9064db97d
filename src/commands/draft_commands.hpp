#pragma once
// The three draft commands. The dispatcher reads the arguments (the payload
// with read_offline_draft_payload) and calls these from a worker thread; each
// blocks until its write is complete and returns the answer or the error
// text for the page.
//
// One draft command at a time holds the draft list from its read to its
// completed write, so overlapping commands never lose each other's changes.

#include "offline_draft.hpp"

#include <casement/app.hpp>
#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <string>

namespace velto {

// "save_offline_draft": answers the draft's id (a JSON text).
casement::Result<std::string> save_offline_draft(const casement::AppHandle& app, const OfflineDraftPayload& payload);

// "list_offline_drafts": answers the payloads in list order. The keys of each
// payload are in a fixed order (ordered_json); the answer should reach the page
// with that order kept.
casement::Result<nlohmann::ordered_json> list_offline_drafts(const casement::AppHandle& app);

// "delete_offline_draft": removes every draft with this id and writes the list
// even when nothing matched; answers null.
casement::Result<void> delete_offline_draft(const casement::AppHandle& app, const std::string& id);

}  // namespace velto
