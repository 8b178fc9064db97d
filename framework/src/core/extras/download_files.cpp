/*
 * Gives a finished download its final name and clears away partial files, with each file call
 * going through DownloadFiles. Settling tries numbered names in turn until one is free. Clearing
 * picks files by their name alone and spares those whose download is still held.
 */
#include "download_files.hpp"

#include <casement/downloads.hpp>

#include <cerrno>
#include <cstring>

namespace casement::detail {

Settled settle_download(DownloadFiles& files, const std::string& temporary, const std::string& folder,
                        const std::string& name) {
  auto failed = [](int error) { return Settled{std::nullopt, std::strerror(error)}; };
  for (unsigned n = 0; n < most_numbered_names; ++n) {
    std::string candidate = downloads::numbered_name(name, n);
    std::string path = folder + "/" + candidate;
    if (files.rename_exclusive(temporary, path) == 0) return {candidate, ""};
    // Copied at once, because later calls may change errno. A taken name leads to the next number,
    // a missing exclusive rename to the hard link, and anything else ends the attempt.
    int error = errno;
    if (error == EEXIST) continue;
    if (error != EINVAL && error != ENOSYS) return failed(error);
    if (files.link(temporary, path) == 0) {
      // The file already has its final name here, so a failed removal does not undo the success.
      files.unlink(temporary);
      return {candidate, ""};
    }
    error = errno;
    if (error == EEXIST) continue;
    return failed(error);
  }
  return {std::nullopt, "no free file name"};
}

bool is_partial_name(std::string_view name) {
  if (!name.starts_with(partial_prefix)) return false;
  name.remove_prefix(partial_prefix.size());
  // The suffix goes before the length is checked: ".download-Ab12Cd.wkdownload" leaves "Ab12Cd",
  // which has the six characters.
  if (name.ends_with(engine_partial_suffix)) name.remove_suffix(engine_partial_suffix.size());
  if (name.size() != 6) return false;
  for (char c : name) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!plain) return false;
  }
  return true;
}

std::vector<std::string> remove_left_partials(DownloadFiles& files, const std::string& folder) {
  std::vector<std::string> removed;
  for (const auto& name : files.regular_files(folder)) {
    if (!is_partial_name(name)) continue;
    std::string own = name.ends_with(engine_partial_suffix)
                          ? name.substr(0, name.size() - engine_partial_suffix.size())
                          : name;
    // The engine's file is judged by the shell's name, without the suffix, so both files of a
    // running download stay.
    if (files.held(folder + "/" + own)) continue;
    if (files.unlink(folder + "/" + name) == 0) removed.push_back(name);
  }
  return removed;
}

}  // namespace casement::detail
