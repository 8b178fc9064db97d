// The store plug-in's page commands. A page opens a store by a file name
// relative to the application's data folder and gets the store's resource
// id; the other commands name the store by that id. Pages reach the same
// in-memory stores as native code.
//
// Who may call: pages the capability grants "store:default" (the gate has
// decided before handle is called). A page names files only inside the data
// folder: absolute names and "." or ".." parts are refused.

#include "store_plugin.hpp"

#include "store_text.hpp"

#include <casement/async_runtime.hpp>

#include <array>
#include <optional>

namespace casement::store {

namespace {

using nlohmann::json;

std::string missing(const CommandCall& call, std::string_view key) {
  return "command " + call.name + " missing required key " + std::string(key);
}

std::string invalid(const CommandCall& call, std::string_view key, std::string_view expected) {
  return "invalid args `" + std::string(key) + "` for command `" + call.name + "`: expected " + std::string(expected);
}

Result<std::string> text_arg(const CommandCall& call, std::string_view key) {
  auto found = call.args.find(key);
  if (found == call.args.end()) return Error{missing(call, key)};
  if (!found->is_string()) return Error{invalid(call, key, "a string")};
  return found->get<std::string>();
}

Result<std::uint64_t> resource_arg(const CommandCall& call) {
  auto found = call.args.find("rid");
  if (found == call.args.end()) return Error{missing(call, "rid")};
  if (!found->is_number_unsigned() && !(found->is_number_integer() && found->get<std::int64_t>() >= 0)) {
    return Error{invalid(call, "rid", "a resource id")};
  }
  return found->get<std::uint64_t>();
}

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

json keys_json(const std::vector<std::string>& keys) {
  json out = json::array();
  for (const auto& key : keys) out.push_back(key);
  return out;
}

constexpr std::array<std::string_view, 14> commands = {"create_store", "get_store", "set",    "get",     "has",
                                                       "delete",       "clear",     "reset",  "keys",    "values",
                                                       "entries",      "length",    "reload", "save"};

}  // namespace

bool StorePlugin::handle(CommandCall& call) {
  bool known = false;
  for (auto name : commands) known = known || name == call.name;
  if (!known) return false;
  run_command(call);
  return true;
}

void StorePlugin::run_command(CommandCall& call) {
  auto& responder = call.responder;
  const std::string& name = call.name;

  if (name == "create_store" || name == "get_store") {
    auto file = text_arg(call, "path");
    if (!file) return responder.reject(file.error().message);
    if (!safe_relative_name(file.value())) {
      return responder.reject("invalid args `path` for command `" + name +
                              "`: a store file name is relative to the data folder, without . or .. parts");
    }
    if (name == "get_store") {
      // Only a store this run has opened already.
      auto path = resolve_for_page(file.value());
      if (!path) return responder.reject(path.error().message);
      auto store = find_path(path.value());
      return responder.resolve(store ? json(store->resource_id()) : json(nullptr));
    }
    auto store = open_for_page(file.value());
    if (!store) return responder.reject(store.error().message);
    return responder.resolve(store.value()->resource_id());
  }

  auto resource_id = resource_arg(call);
  if (!resource_id) return responder.reject(resource_id.error().message);
  auto store = find(resource_id.value());
  if (!store) return responder.reject("no store has the resource id " + std::to_string(resource_id.value()));

  if (name == "set" || name == "get" || name == "has" || name == "delete") {
    auto key = text_arg(call, "key");
    if (!key) return responder.reject(key.error().message);
    if (name == "set") {
      auto value = call.args.find("value");
      // The file's writer recurses once a level: a value it could not write
      // is refused here, before it reaches the store.
      if (value != call.args.end() && nested_deeper_than(*value, max_value_depth)) {
        return responder.reject(invalid(call, "value", "a value nested at most " + std::to_string(max_value_depth) +
                                                           " levels deep"));
      }
      store->set(key.value(), value == call.args.end() ? json(nullptr) : *value);
      return responder.resolve(nullptr);
    }
    if (name == "get") {
      auto value = store->get(key.value());
      return responder.resolve(json::array({value ? *value : json(nullptr), value.has_value()}));
    }
    if (name == "has") return responder.resolve(store->has(key.value()));
    return responder.resolve(store->erase(key.value()));
  }
  if (name == "clear" || name == "reset") {
    store->clear();
    return responder.resolve(nullptr);
  }
  if (name == "keys") return responder.resolve(keys_json(store->keys()));
  if (name == "values") return responder.resolve(store->values());
  if (name == "entries") return responder.resolve(store->entries());
  if (name == "length") return responder.resolve(store->length());
  // Reading and writing the file run on the worker threads, so that a slow
  // disk never holds up the thread that delivers calls.
  if (name == "reload") {
    return spawn([store, responder]() mutable {
      auto reloaded = store->reload();
      if (!reloaded) return responder.reject(reloaded.error().message);
      responder.resolve(nullptr);
    });
  }
  // "save"
  spawn([store, responder]() mutable {
    auto saved = store->save();
    if (!saved) return responder.reject(saved.error().message);
    responder.resolve(nullptr);
  });
}

}  // namespace casement::store
