#pragma once
// The user's cache, config and data folders, as the engine and the
// application use them. The engine's web process sandbox binds folders
// under each (fontconfig's cache, pulse's config, the media keys' data);
// under a folder that is a file, or that cannot be made, the sandbox cannot
// be set up and the web process never starts.

#include <string>

namespace casement::linux_backend {

// For each of XDG_CACHE_HOME, XDG_CONFIG_HOME and XDG_DATA_HOME (or its
// default under HOME): makes the folder where it is missing; where it cannot
// be used (a file in the way, a read-only mount, no rights), points the
// variable at a private folder for this session instead (under
// XDG_RUNTIME_DIR, else a new temporary folder) and says on standard error,
// in one line, what is then kept only for this session. Call first, before
// anything reads these folders.
void make_user_folders_usable(const std::string& application_id);

}  // namespace casement::linux_backend
