/*
 * Keeps a store's values in a JSON map beside a cache of their encoded file text. A change updates
 * both under mutex_, then, with that lock released, announces itself and asks for a delayed write.
 * A write takes write_mutex_ first, snapshots the text and the change count under mutex_, and goes
 * to disk with mutex_ free, so a slow disk does not hold up get or set; reload alone keeps both
 * locks through its file work. Where both are held, write_mutex_ comes first, and the reverse
 * order could deadlock.
 */
#include "file_store.hpp"

#include "store_files.hpp"

#include <casement/safe_file.hpp>

#include <algorithm>

namespace casement::store {

namespace {

using nlohmann::json;

// Invalid UTF-8 becomes the replacement character; with the default handler dump would throw.
std::string to_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace

FileStore::FileStore(std::string path, std::uint64_t resource_id, std::shared_ptr<FileSystem> fs,
                     std::shared_ptr<WriteScheduler> scheduler, ChangeAnnouncer announce)
    : path_(std::move(path)),
      resource_id_(resource_id),
      fs_(std::move(fs)),
      scheduler_(std::move(scheduler)),
      announce_(std::move(announce)) {}

std::shared_ptr<FileStore> FileStore::open(std::string path, std::uint64_t resource_id, std::shared_ptr<FileSystem> fs,
                                           std::shared_ptr<WriteScheduler> scheduler, ChangeAnnouncer announce) {
  // The constructor is private, so make_shared could not reach it.
  std::shared_ptr<FileStore> store(
      new FileStore(std::move(path), resource_id, std::move(fs), std::move(scheduler), std::move(announce)));
  std::lock_guard lock(store->mutex_);
  store->read_file_locked();
  return store;
}

void FileStore::read_file_locked() {
  map_ = json::object();
  texts_.clear();
  file_unreadable_ = false;
  auto content = read_file(*fs_, path_);
  // A failed read is flagged, unlike a missing file, so that the first write keeps the old file
  // aside.
  if (!content) {
    file_unreadable_ = true;
    return;
  }
  // A missing or empty file holds nothing worth keeping, so the flag stays off.
  if (!content.value() || content.value()->empty()) return;
  auto parsed = parse_file_text(*content.value());
  if (parsed) {
    map_ = std::move(*parsed);
  } else {
    file_unreadable_ = true;
  }
}

std::optional<json> FileStore::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto found = map_.find(key);
  if (found == map_.end()) return std::nullopt;
  return *found;
}

void FileStore::read(std::string_view key, const std::function<void(const json* value)>& reader) const {
  std::lock_guard lock(mutex_);
  auto found = map_.find(key);
  reader(found == map_.end() ? nullptr : &*found);
}

bool FileStore::has(std::string_view key) const {
  std::lock_guard lock(mutex_);
  return map_.contains(key);
}

void FileStore::set(std::string key, json value) {
  ValueText text;
  {
    std::lock_guard lock(mutex_);
    auto old_value = map_.find(key);
    auto old_text = texts_.find(key);
    bool known = old_value != map_.end() && old_text != texts_.end();
    // Must run before the map is assigned: it reads value, which is moved away next, and the old
    // value and text, which are overwritten. The old pair is passed only when both halves exist.
    text = ValueText::encode(value, known ? &*old_value : nullptr, known ? &old_text->second : nullptr);
    map_[key] = std::move(value);
    texts_.insert_or_assign(key, text);
    ++changes_;
  }
  // Called without mutex_, which is not recursive, so that a listener can call back into the
  // store. The local copy of the text stays valid even if another thread changes the key
  // meanwhile.
  changed(key, &text);
}

// A missing key counts as an empty array. The value and its text change
// together, under the lock.
Result<void> FileStore::change_array(const std::string& key, const ArrayChange& change) {
  ValueText text;
  {
    std::lock_guard lock(mutex_);
    // Inserts an empty array only when the key is missing. A value of another type is left alone,
    // and the call fails before anything has changed.
    auto [value, added] = map_.get_ref<json::object_t&>().try_emplace(key, json::array());
    if (!value->second.is_array()) return Error{"cannot change " + key + " in " + path_ + ": the value is not an array"};
    auto value_text = texts_.find(key);
    // The text must match the array before `change` edits the two side by side; after a file read
    // no text is cached yet.
    if (added || value_text == texts_.end()) {
      value_text = texts_.insert_or_assign(key, ValueText::encode(value->second)).first;
    }
    change(value->second.get_ref<json::array_t&>(), value_text->second);
    text = value_text->second;
    ++changes_;
  }
  changed(key, &text);
  return {};
}

Result<void> FileStore::put_element(std::string key, json element, const ElementTest& same) {
  return change_array(key, [&](json::array_t& elements, ValueText& text) {
    auto found = std::find_if(elements.begin(), elements.end(), same);
    // The text goes first because the element is moved into the array afterwards. With three
    // elements, a match on the second gives index 1; no match gives index 3, one past the end,
    // which means append.
    text.put_element(static_cast<std::size_t>(found - elements.begin()), element);
    if (found == elements.end()) {
      elements.push_back(std::move(element));
    } else {
      *found = std::move(element);
    }
  });
}

Result<void> FileStore::erase_elements(std::string key, const ElementTest& remove) {
  return change_array(key, [&](json::array_t& elements, ValueText& text) {
    // Each element is tested once, before anything is removed, so that array and text drop the
    // same positions: removing 2 from [1,2,3] marks false, true, false.
    std::vector<bool> removed(elements.size());
    std::transform(elements.begin(), elements.end(), removed.begin(), remove);
    erase_marked(elements, removed);
    text.erase_elements(removed);
  });
}

bool FileStore::erase(std::string_view key) {
  {
    std::lock_guard lock(mutex_);
    auto found = map_.find(key);
    if (found == map_.end()) return false;
    map_.erase(found);
    // The file is rendered from texts_, so a text left here would bring the key back on disk.
    if (auto text = texts_.find(key); text != texts_.end()) texts_.erase(text);
    ++changes_;
  }
  changed(std::string(key), nullptr);
  return true;
}

void FileStore::clear() {
  std::vector<std::string> removed = keys();
  {
    std::lock_guard lock(mutex_);
    map_ = json::object();
    texts_.clear();
    ++changes_;
  }
  for (const auto& key : removed) changed(key, nullptr);
}

std::vector<std::string> FileStore::keys() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(map_.size());
  for (const auto& [key, value] : map_.items()) out.push_back(key);
  return out;
}

// nlohmann::json sorts object keys, so on an unchanged store the values come in the same order as
// keys().
json FileStore::values() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : map_.items()) out.push_back(value);
  return out;
}

json FileStore::entries() const {
  std::lock_guard lock(mutex_);
  json out = json::array();
  for (const auto& [key, value] : map_.items()) out.push_back(json::array({key, value}));
  return out;
}

std::size_t FileStore::length() const {
  std::lock_guard lock(mutex_);
  return map_.size();
}

// Changes not yet written are written first (they would be within the write
// delay anyway), so that reading the file back loses nothing; when that write
// fails, the map stays as it is. Both locks are held throughout, so that no
// change slips in between the write and the read.
Result<void> FileStore::reload() {
  std::lock_guard write_lock(write_mutex_);
  std::lock_guard lock(mutex_);
  // Equal counts mean there is no change still to be written; both start at 0, so a freshly opened
  // store goes straight to reading.
  if (changes_ != written_changes_) {
    auto written = write_text_locked(file_text_locked(), changes_);
    if (!written) return written.error();
  }
  read_file_locked();
  return {};
}

// The value goes into the payload as the file's text has it (pretty-printed).
std::string FileStore::change_payload(const std::string& key, const ValueText* value_text) const {
  std::string payload;
  payload.reserve(128 + path_.size() + (value_text ? value_text->size() : 0));
  payload += "{\"exists\":";
  payload += value_text ? "true" : "false";
  // Key and path are encoded as JSON strings, so that a quote or backslash in them cannot break
  // the payload.
  payload += ",\"key\":" + to_text(json(key));
  payload += ",\"path\":" + to_text(json(path_));
  payload += ",\"resourceId\":" + std::to_string(resource_id_);
  payload += ",\"value\":";
  if (value_text) {
    value_text->append_to(payload);
  } else {
    payload += "null";
  }
  payload += "}";
  return payload;
}

// Announces the change (value_text null: the key is gone) and asks for a
// write after the delay; a later change moves the write further out.
void FileStore::changed(const std::string& key, const ValueText* value_text) {
  // The lambda holds references to the caller's key and text, so it must not be called after
  // announce_ returns.
  if (announce_) announce_([&] { return change_payload(key, value_text); });

  // A weak pointer, so that a waiting write does not keep a dropped store alive; if the store is
  // gone by then, nothing is written.
  std::weak_ptr<FileStore> weak = weak_from_this();
  scheduler_->schedule(this, WriteScheduler::Clock::now() + write_delay, [weak] {
    // A failed delayed write leaves the change in memory; the next save or
    // the exit write tries again.
    if (auto store = weak.lock()) (void)store->write();
  });
}

bool FileStore::write_pending() const { return scheduler_->pending(this); }

Result<void> FileStore::save() {
  // Cancelled first, so that the delayed write does not repeat this one. A change arriving later
  // schedules its own.
  scheduler_->cancel(this);
  return write();
}

std::size_t FileStore::size_with(std::string_view key, std::size_t value_bytes) {
  std::lock_guard lock(mutex_);
  constexpr std::size_t per_entry = 8;  // indentation, quotes, colon, comma, line end
  // With "a" holding 3 bytes of text, setting "key" to 5 bytes gives 4+3+8+5 = 20, plus 1+8+3 = 12
  // for "a": 32 in all.
  std::size_t total = 4 + key.size() + per_entry + value_bytes;
  for (const auto& [name, value] : map_.items()) {
    if (name == key) continue;
    auto text = texts_.find(name);
    // Texts encoded for the count stay cached, so the next write need not encode them again.
    if (text == texts_.end()) text = texts_.emplace(name, ValueText::encode(value)).first;
    total += name.size() + per_entry + text->second.size();
  }
  return total;
}

FileText FileStore::file_text_locked() {
  // render_file sees only texts_, so every key of the map needs a text first. After a read that
  // means encoding all of them, later only those not cached.
  for (const auto& [key, value] : map_.items()) {
    if (!texts_.contains(key)) texts_.emplace(key, ValueText::encode(value));
  }
  return render_file(texts_);
}

Result<void> FileStore::write() {
  // Taken before the snapshot: otherwise a slower writer could put an older text over a newer one.
  std::lock_guard write_lock(write_mutex_);
  FileText text;
  std::uint64_t changes = 0;
  {
    std::lock_guard lock(mutex_);
    text = file_text_locked();
    // Copied under the same lock as the text, so that changes made during the disk write still
    // count as unwritten.
    changes = changes_;
  }
  return write_text_locked(text, changes);
}

// An unreadable file is kept beside the store's before the new text replaces
// it; the store's file is there at every moment. The caller holds write_mutex_.
Result<void> FileStore::write_text_locked(const FileText& text, std::uint64_t changes) {
  if (file_unreadable_) {
    // If the old file cannot be kept, nothing is written and the flag stays set, so the next write
    // tries again.
    auto kept = keep_aside(*fs_, path_, utc_file_stamp());
    if (!kept) return kept.error();
  }
  auto written = write_file_durably(*fs_, path_, text.pieces);
  if (!written) return written;
  // Reached only after a successful write; a failure leaves both fields alone, so reload still
  // sees unwritten changes.
  file_unreadable_ = false;
  written_changes_ = changes;
  return {};
}

Result<std::string> FileStore::set_aside() {
  FileText text;
  {
    // write_mutex_ is not needed, as the store's own file and the write bookkeeping are left
    // untouched.
    std::lock_guard lock(mutex_);
    text = file_text_locked();
  }
  return write_aside(*fs_, path_, utc_file_stamp(), text.pieces);
}

}  // namespace casement::store
