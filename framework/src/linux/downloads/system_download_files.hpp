#pragma once
// The real file calls behind downloads (see core/extras/download_files.hpp),
// and the lock that marks a partial download as running.

#include "core/extras/download_files.hpp"

#include <string>

namespace casement::linux_backend {

class SystemDownloadFiles final : public detail::DownloadFiles {
 public:
  int rename_exclusive(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  std::vector<std::string> regular_files(const std::string& folder) override;
  bool held(const std::string& path) override;
};

detail::DownloadFiles& system_download_files();

// Takes the lock that `held` looks for on the open file `fd`; it lasts until
// the descriptor is closed (by this or any process's end).
bool hold_partial(int fd);

}  // namespace casement::linux_backend
