// The store plug-in's page commands. A page opens a store by a file name
// relative to the application's data folder and gets the store's resource
// id; the other commands name the store by that id. Pages reach the same
// in-memory stores as native code. Each command reads its arguments into its
// record first, with the framework's argument reader, then acts.
//
// Who may call: pages the capability grants "store:default" (the gate has
// decided before handle is called). A page names files only inside the data
// folder: absolute names and "." or ".." parts are refused.

#include "store_files.hpp"
#include "store_plugin.hpp"
#include "store_text.hpp"

#include <casement/args.hpp>
#include <casement/async_runtime.hpp>
#include <casement/command_table.hpp>

#include <array>

namespace casement::store {

namespace {

using nlohmann::json;

struct FileArgs {
  std::string path;  // relative to the data folder
};

struct StoreArgs {
  std::uint64_t rid = 0;
};

struct KeyArgs {
  std::uint64_t rid = 0;
  std::string key;
};

struct SetArgs {
  std::uint64_t rid = 0;
  std::string key;
  json value;  // missing reads as null
};

bool safe_relative_name(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos) return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    auto part = name.substr(start, end - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = end + 1;
  }
  return true;
}

Result<FileArgs> read_file_args(const CommandCall& call) {
  ArgReader reader(call.name, call.args);
  auto path = reader.required_text("path");
  if (!path) return path.error();
  if (!safe_relative_name(path.value())) {
    return reader.invalid("path", "a store file name is relative to the data folder, without . or .. parts");
  }
  return FileArgs{std::move(path).value()};
}

Result<StoreArgs> read_store_args(const CommandCall& call) {
  auto rid = ArgReader(call.name, call.args).required_id("rid", "a resource id");
  if (!rid) return rid.error();
  return StoreArgs{rid.value()};
}

Result<KeyArgs> read_key_args(const CommandCall& call) {
  ArgReader reader(call.name, call.args);
  auto rid = reader.required_id("rid", "a resource id");
  if (!rid) return rid.error();
  auto key = reader.required_text("key");
  if (!key) return key.error();
  return KeyArgs{rid.value(), std::move(key).value()};
}

Result<SetArgs> read_set_args(const CommandCall& call) {
  auto key = read_key_args(call);
  if (!key) return key.error();
  auto value = call.args.find("value");
  // The file's writer recurses once a level: a value it could not write is
  // refused here, before it reaches the store.
  if (value != call.args.end() && nested_deeper_than(*value, max_value_depth)) {
    return ArgReader(call.name, call.args)
        .invalid("value", "expected a value nested at most " + std::to_string(max_value_depth) + " levels deep");
  }
  return SetArgs{key.value().rid, std::move(key.value().key), value == call.args.end() ? json(nullptr) : *value};
}

json keys_json(const std::vector<std::string>& keys) {
  json out = json::array();
  for (const auto& key : keys) out.push_back(key);
  return out;
}

}  // namespace

struct PageCommands {
  using Command = void (*)(StorePlugin&, CommandCall&);

  // The store a command names, or the answer that says there is none.
  static std::shared_ptr<FileStore> named(StorePlugin& plugin, std::uint64_t rid, Responder& responder) {
    auto store = plugin.find(rid);
    if (!store) responder.reject("no store has the resource id " + std::to_string(rid));
    return store;
  }

  static void create_store(StorePlugin& plugin, CommandCall& call) {
    auto args = read_file_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto store = plugin.open_for_page(args.value().path);
    if (!store) return call.responder.reject(store.error().message);
    call.responder.resolve(store.value()->resource_id());
  }

  // Only a store this run has opened already.
  static void get_store(StorePlugin& plugin, CommandCall& call) {
    auto args = read_file_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto path = plugin.resolve_for_page(args.value().path);
    if (!path) return call.responder.reject(path.error().message);
    auto store = plugin.find_path(path.value());
    call.responder.resolve(store ? json(store->resource_id()) : json(nullptr));
  }

  static void set(StorePlugin& plugin, CommandCall& call) {
    auto args = read_set_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto store = named(plugin, args.value().rid, call.responder);
    if (!store) return;
    // A store never grows past what its file may hold when read back.
    auto value_bytes = args.value().value.dump(2, ' ', false, json::error_handler_t::replace).size();
    if (store->size_with(args.value().key, value_bytes) > max_file_bytes) {
      return call.responder.reject("set: the store would hold more than " + std::to_string(max_file_bytes >> 20) +
                                   " MiB; nothing was set");
    }
    store->set(std::move(args.value().key), std::move(args.value().value));
    call.responder.resolve(nullptr);
  }

  // An operation on one key of a store.
  template <json (*Act)(FileStore&, const std::string&)>
  static void on_key(StorePlugin& plugin, CommandCall& call) {
    auto args = read_key_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto store = named(plugin, args.value().rid, call.responder);
    if (!store) return;
    call.responder.resolve(Act(*store, args.value().key));
  }

  // An operation on a whole store, answered at once.
  template <json (*Act)(FileStore&)>
  static void on_store(StorePlugin& plugin, CommandCall& call) {
    auto args = read_store_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto store = named(plugin, args.value().rid, call.responder);
    if (!store) return;
    call.responder.resolve(Act(*store));
  }

  // Reading and writing the file run on the worker threads, so that a slow
  // disk never holds up the thread that delivers calls.
  template <Result<void> (*Act)(FileStore&)>
  static void on_file(StorePlugin& plugin, CommandCall& call) {
    auto args = read_store_args(call);
    if (!args) return call.responder.reject(args.error().message);
    auto store = named(plugin, args.value().rid, call.responder);
    if (!store) return;
    spawn([store, responder = call.responder]() mutable { responder.settle(Act(*store)); });
  }

  static json get(FileStore& store, const std::string& key) {
    auto value = store.get(key);
    return json::array({value ? *value : json(nullptr), value.has_value()});
  }
  static json has(FileStore& store, const std::string& key) { return store.has(key); }
  static json erase(FileStore& store, const std::string& key) { return store.erase(key); }
  static json clear(FileStore& store) {
    store.clear();
    return nullptr;
  }
  static json keys(FileStore& store) { return keys_json(store.keys()); }
  static json values(FileStore& store) { return store.values(); }
  static json entries(FileStore& store) { return store.entries(); }
  static json length(FileStore& store) { return store.length(); }
  static Result<void> reload(FileStore& store) { return store.reload(); }
  static Result<void> save(FileStore& store) { return store.save(); }

  static constexpr std::array<NamedCommand<Command>, 14> table = {{
      {"create_store", create_store},
      {"get_store", get_store},
      {"set", set},
      {"get", on_key<get>},
      {"has", on_key<has>},
      {"delete", on_key<erase>},
      {"clear", on_store<clear>},
      {"reset", on_store<clear>},
      {"keys", on_store<keys>},
      {"values", on_store<values>},
      {"entries", on_store<entries>},
      {"length", on_store<length>},
      {"reload", on_file<reload>},
      {"save", on_file<save>},
  }};
};

std::vector<std::string_view> StorePlugin::commands() const { return command_names(PageCommands::table); }

std::vector<PermissionSet> StorePlugin::permission_sets() const { return {{"default", commands()}}; }

bool StorePlugin::handle(AppHandle&, CommandCall& call) { return dispatch(PageCommands::table, *this, call); }

}  // namespace casement::store
