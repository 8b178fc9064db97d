#pragma once
// The persisted key-value store: one JSON file per store, under the
// application's per-user data folder.

#include <casement/plugin.hpp>
#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace casement {
class AppHandle;
}

namespace casement::store {

class FileSystem;

class Builder {
 public:
  // The system calls behind the store files (tests make single calls fail).
  Builder& file_system(std::shared_ptr<FileSystem> fs);
  std::unique_ptr<Plugin> build() const;

 private:
  std::shared_ptr<FileSystem> fs_;
};

using ElementTest = std::function<bool(const nlohmann::json& element)>;

// One store: the in-memory map of one file. Every operation is safe against
// the others; each holds the store's lock only for itself.
class Store {
 public:
  virtual ~Store() = default;
  virtual std::optional<nlohmann::json> get(std::string_view key) const = 0;
  // Calls `reader` with the key's value (null when there is none) under the
  // store's lock, without a copy; `reader` must not call back into the store.
  virtual void read(std::string_view key, const std::function<void(const nlohmann::json* value)>& reader) const = 0;
  // Replaces the value, announces "store://change" to all pages and writes
  // the file 100 ms after the last change.
  virtual void set(std::string key, nlohmann::json value) = 0;
  // Arrays, one element at a time: each behaves like set with the array so
  // changed, but encodes for the file only the element it puts. A missing key
  // counts as an empty array; a value that is not an array is left as it is
  // and the call fails. The tests run under the store's lock, like `reader`.
  //
  // Puts `element` in place of the first element for which `same` holds, or
  // appends it when none does.
  virtual Result<void> put_element(std::string key, nlohmann::json element, const ElementTest& same) = 0;
  // Removes every element for which `remove` holds; the array is set (and
  // announced) also when none does.
  virtual Result<void> erase_elements(std::string key, const ElementTest& remove) = 0;
  // Writes the whole store to its file now, in place of a pending write.
  virtual Result<void> save() = 0;
  // Writes the store's content as it is now to a new file beside its own,
  // "<file>.unreadable-<UTC time>", for a caller about to replace a value it
  // could not read. Returns the new file's path.
  virtual Result<std::string> set_aside() = 0;
  virtual const std::string& path() const = 0;
};

// The store of file `name` (relative names resolve under the per-user data
// folder joined with the application's identifier). Within one run every open
// of the same file gives the same store; the first reads the file. Fails only
// when the file's place cannot be resolved.
Result<std::shared_ptr<Store>> open(const AppHandle& app, std::string_view name);

}  // namespace casement::store
