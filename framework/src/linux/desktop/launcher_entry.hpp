#pragma once
// Progress and a count on the application's launcher entry: the
// com.canonical.Unity.LauncherEntry signal "Update", which docks and task
// bars read, sent on the session bus from the object path "/". Each Update
// carries both, so that one never hides the other. Loop thread only.

#include <cstdint>
#include <optional>
#include <string>

namespace casement::linux_backend {

// `desktop_id` names the application's desktop entry ("org.example.App.desktop").
// A progress from 0 to 1 shows; none hides it. Without a session bus nothing
// is sent.
void update_launcher_progress(const std::string& desktop_id, std::optional<double> progress);

// A count above 0 shows; none (or 0) hides it.
void update_launcher_count(const std::string& desktop_id, std::optional<std::uint64_t> count);

}  // namespace casement::linux_backend
