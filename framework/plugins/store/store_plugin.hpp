#pragma once
// The store plug-in: the stores of one application run, by file, and the
// page commands that reach them.

#include "file_store.hpp"
#include "file_system.hpp"
#include "write_scheduler.hpp"

#include <casement/app.hpp>
#include <casement/plugin.hpp>

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace casement::store {

// The most stores a run keeps open. An application keeps a few (its drafts,
// its settings); a page that opens hundreds has gone wrong.
inline constexpr std::size_t max_open_stores = 64;

class StorePlugin final : public Plugin {
 public:
  explicit StorePlugin(std::shared_ptr<FileSystem> fs);
  ~StorePlugin() override;

  std::string_view name() const override { return "store"; }
  std::vector<std::string_view> commands() const override;
  std::vector<PermissionSet> permission_sets() const override;

  // The store of `name`: absolute names as they are, others under the data
  // folder joined with the application's identifier.
  Result<std::shared_ptr<FileStore>> open(const AppHandle& app, std::string_view name);

  void initialize(AppHandle& app) override;
  bool handle(AppHandle& app, CommandCall& call) override;
  void on_exit(AppHandle& app) override;

 private:
  friend struct PageCommands;  // page_commands.cpp

  Result<std::string> resolve(const AppHandle& app, std::string_view name) const;
  // The same for page commands, with the application met in initialize.
  Result<std::string> resolve_for_page(std::string_view name);
  Result<std::shared_ptr<FileStore>> open_for_page(std::string_view name);
  std::shared_ptr<FileStore> find(std::uint64_t resource_id);
  std::shared_ptr<FileStore> find_path(const std::string& path);

  const std::shared_ptr<FileSystem> fs_;
  const std::shared_ptr<WriteScheduler> scheduler_ = std::make_shared<WriteScheduler>();

  WeakAppHandle app_;  // weak: the application owns the plug-in

  std::mutex mutex_;
  std::map<std::string, std::shared_ptr<FileStore>, std::less<>> by_path_;
  std::map<std::uint64_t, std::shared_ptr<FileStore>> by_resource_;
  std::uint64_t next_resource_id_ = 1;
};

}  // namespace casement::store
