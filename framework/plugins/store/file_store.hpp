#pragma once
// One store: the in-memory map of one JSON file, read when the store is made
// and written back through its FileSystem.

#include "file_system.hpp"
#include "store.hpp"
#include "store_text.hpp"
#include "write_scheduler.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace casement::store {

// Hands a "store://change" payload (JSON text) to the application; it calls
// `make_payload` only when someone listens, as the payload holds the whole
// value and may be large.
using ChangeAnnouncer = std::function<void(const std::function<std::string()>& make_payload)>;

inline constexpr auto write_delay = std::chrono::milliseconds(100);

class FileStore final : public Store, public std::enable_shared_from_this<FileStore> {
 public:
  // Reads the file. A missing file gives an empty store; so does one that
  // cannot be read, is not a JSON object or nests deeper than max_file_depth,
  // which is then kept aside (see keep_aside) when the first write replaces it.
  static std::shared_ptr<FileStore> open(std::string path, std::uint64_t resource_id, std::shared_ptr<FileSystem> fs,
                                         std::shared_ptr<WriteScheduler> scheduler, ChangeAnnouncer announce);

  std::optional<nlohmann::json> get(std::string_view key) const override;
  void read(std::string_view key, const std::function<void(const nlohmann::json* value)>& reader) const override;
  void set(std::string key, nlohmann::json value) override;
  Result<void> put_element(std::string key, nlohmann::json element, const ElementTest& same) override;
  Result<void> erase_elements(std::string key, const ElementTest& remove) override;
  Result<void> save() override;
  // Whether a delayed write is waiting for its time.
  bool write_pending() const;
  Result<std::string> set_aside() override;
  const std::string& path() const override { return path_; }

  std::uint64_t resource_id() const { return resource_id_; }

  // The size of the file's text with `key` set to a value whose text is
  // `value_bytes` long (the key's present value left out).
  std::size_t size_with(std::string_view key, std::size_t value_bytes);
  bool has(std::string_view key) const;
  // Removes the key; returns whether it was there.
  bool erase(std::string_view key);
  void clear();
  std::vector<std::string> keys() const;
  nlohmann::json values() const;
  nlohmann::json entries() const;
  std::size_t length() const;
  // Reads the file again, replacing the map. Changes not yet written are
  // written first; when that fails, nothing is read and the map is kept.
  Result<void> reload();

  // Writes the whole map now (used by save, the delayed write and the exit write).
  Result<void> write();

 private:
  FileStore(std::string path, std::uint64_t resource_id, std::shared_ptr<FileSystem> fs,
            std::shared_ptr<WriteScheduler> scheduler, ChangeAnnouncer announce);

  // Reads the file into the map; the caller holds mutex_.
  void read_file_locked();
  // The file's text as the map stands; the caller holds mutex_.
  FileText file_text_locked();
  // Writes `text`, the map after `changes` changes; the caller holds write_mutex_.
  Result<void> write_text_locked(const FileText& text, std::uint64_t changes);
  // Changes the array under `key` and its text in place, then announces it
  // and asks for a write like set; fails when the value is not an array.
  using ArrayChange = std::function<void(nlohmann::json::array_t& elements, ValueText& text)>;
  Result<void> change_array(const std::string& key, const ArrayChange& change);
  // The "store://change" payload: the key's new value, or its removal (value_text null).
  std::string change_payload(const std::string& key, const ValueText* value_text) const;
  void changed(const std::string& key, const ValueText* value_text);

  const std::string path_;
  const std::uint64_t resource_id_;
  const std::shared_ptr<FileSystem> fs_;
  const std::shared_ptr<WriteScheduler> scheduler_;
  const ChangeAnnouncer announce_;

  mutable std::mutex mutex_;
  nlohmann::json map_ = nlohmann::json::object();
  MapText texts_;  // the encoded values of map_ (those encoded so far)
  std::uint64_t changes_ = 0;  // changes made to map_ since it was read

  std::mutex write_mutex_;  // one write at a time, in the order of their snapshots
  // Guarded by write_mutex_ (and by mutex_ too where the file is read):
  bool file_unreadable_ = false;  // the file on disk must be set aside before it is replaced
  std::uint64_t written_changes_ = 0;  // changes_ as the file last written has them
};

}  // namespace casement::store
