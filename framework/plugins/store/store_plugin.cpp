/*
 * Turns a store name into a file path and keeps one shared store per path, so opening the same
 * path again returns the same object. Each store is entered in two maps under one mutex, by path
 * and by resource id, and stays there for the life of the plug-in. Calls made for a page use the
 * handle saved by initialize and fail before it has run.
 */
#include "store_plugin.hpp"

#include "data_folder.hpp"
#include "store_files.hpp"

namespace casement::store {

namespace {

constexpr std::string_view change_event = "store://change";

ChangeAnnouncer announcer_for(const AppHandle& app) {
  // Weak: the application owns the plug-in, which owns the stores.
  return [weak = app.downgrade()](const std::function<std::string()>& make_payload) {
    auto alive = weak.lock();
    if (alive && alive->has_listeners(change_event)) alive->emit(change_event, make_payload());
  };
}

}  // namespace

StorePlugin::StorePlugin(std::shared_ptr<FileSystem> fs)
    : fs_(fs ? std::move(fs) : system_file_system()) {}

// The stores share the scheduler and may outlive the plug-in, so its thread is ended here rather
// than with the last owner.
StorePlugin::~StorePlugin() { scheduler_->stop(); }

Result<std::string> StorePlugin::resolve(const AppHandle& app, std::string_view name) const {
  if (name.empty()) return Error{"the store file name is empty"};
  // Checks the last part only: "drafts/a.tmp" is judged as "a.tmp". Without a slash, npos + 1
  // wraps to 0 and the whole name is judged.
  if (is_own_file_name(name.substr(name.find_last_of('/') + 1))) {
    return Error{"the store file name " + std::string(name) +
                 " is one the store keeps for its own files (ending in .tmp or holding .unreadable-)"};
  }
  if (name.front() == '/') return std::string(name);
  const std::string& identifier = app.context().config.identifier;
  if (identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." || identifier == "..") {
    return Error{"cannot resolve the data folder: the application identifier is not a folder name"};
  }
  auto folder = user_data_folder();
  if (!folder) return folder.error();
  return folder.value() + "/" + identifier + "/" + std::string(name);
}

Result<std::shared_ptr<FileStore>> StorePlugin::open(const AppHandle& app, std::string_view name) {
  auto path = resolve(app, name);
  if (!path) return path.error();
  // Held from lookup to insertion, so two threads opening one path cannot each create a store for
  // it.
  std::lock_guard lock(mutex_);
  // Looked up before the limit is checked: a store already open is still returned when the maximum
  // is reached.
  if (auto found = by_path_.find(path.value()); found != by_path_.end()) return found->second;
  if (by_path_.size() >= max_open_stores) {
    return Error{"too many stores: a run keeps at most " + std::to_string(max_open_stores) + " open"};
  }
  auto store = FileStore::open(path.value(), next_resource_id_++, fs_, scheduler_, announcer_for(app));
  by_path_.emplace(path.value(), store);
  by_resource_.emplace(store->resource_id(), store);
  return store;
}

void StorePlugin::initialize(AppHandle& app) { app_ = app.downgrade(); }

Result<std::string> StorePlugin::resolve_for_page(std::string_view name) {
  auto app = app_.lock();
  if (!app) return Error{"the application is not running"};
  return resolve(*app, name);
}

Result<std::shared_ptr<FileStore>> StorePlugin::open_for_page(std::string_view name) {
  auto app = app_.lock();
  if (!app) return Error{"the application is not running"};
  return open(*app, name);
}

std::shared_ptr<FileStore> StorePlugin::find(std::uint64_t resource_id) {
  std::lock_guard lock(mutex_);
  auto found = by_resource_.find(resource_id);
  return found == by_resource_.end() ? nullptr : found->second;
}

std::shared_ptr<FileStore> StorePlugin::find_path(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto found = by_path_.find(path);
  return found == by_path_.end() ? nullptr : found->second;
}

// Pending delayed writes are dropped: every store is written here once more.
void StorePlugin::on_exit(AppHandle&) {
  // Stopping comes first and waits for a delayed write under way, unless called on the scheduler's
  // own thread.
  scheduler_->stop();
  std::vector<std::shared_ptr<FileStore>> stores;
  {
    // The list is copied so that the mutex is free during the writes, which may take long.
    std::lock_guard lock(mutex_);
    for (const auto& [path, store] : by_path_) stores.push_back(store);
  }
  // An error returned by one store does not keep the others from being written.
  for (const auto& store : stores) (void)store->write();
}

}  // namespace casement::store
