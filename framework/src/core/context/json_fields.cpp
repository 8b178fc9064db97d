/*
 * Reads typed members out of a JSON object and reports what is wrong with the full key path. Each
 * read goes through member, which notes the key as known and gives null once a problem is
 * recorded. Nested objects get their own Fields with a longer path and their own known keys, but
 * share the one Problem, so a failure deep inside stops the reads at all levels. A Fields points
 * into the document and refers to the Problem, so both must outlive it.
 */
#include "json_fields.hpp"

namespace casement::context_reading {

using nlohmann::json;

namespace {
const json& empty_object() {
  static const json value = json::object();
  return value;
}
}  // namespace

std::string json_quoted(std::string_view text) {
  // Invalid UTF-8 is shown with replacement characters rather than throwing.
  return json(std::string(text)).dump(-1, ' ', false, json::error_handler_t::replace);
}

// A value of the wrong type is reported at once under its own path. object_ then stays null, and
// later reads give their fallbacks.
Fields::Fields(const json& value, std::string path, Problem& problem)
    : object_(value.is_object() ? &value : nullptr), path_(std::move(path)), problem_(problem) {
  if (!object_) fail("", "expected an object");
}

// In "app", the key "windows[0]" gives "app.windows[0]". A key that starts with "[" is joined
// without a dot, and an empty key stands for the object itself.
std::string Fields::path_of(std::string_view key) const {
  if (path_.empty()) return std::string(key);
  if (key.empty()) return path_;
  if (key.front() == '[') return path_ + std::string(key);
  return path_ + "." + std::string(key);
}

void Fields::fail(std::string_view key, std::string_view message) {
  std::string where = path_of(key);
  problem_.set(where.empty() ? std::string(message) : where + ": " + std::string(message));
}

const json* Fields::member(std::string_view key) {
  // The key is noted even when it is absent or a problem already exists, as refuse_unknown_keys
  // compares against this set.
  known_.emplace(key);
  if (!object_ || problem_.any()) return nullptr;
  auto it = object_->find(key);
  return it == object_->end() ? nullptr : &*it;
}

const json* Fields::raw(std::string_view key) { return member(key); }

void Fields::run_check(std::string_view key, std::string_view value, const TextCheck& check) {
  if (!check) return;
  Result<void> result = check(value);
  // The message joins path, value and reason, for example: version: "1.x" is not a semantic
  // version. The caller still gets the refused value and must rely on the recorded problem.
  if (!result) fail(key, json_quoted(value) + " " + result.error().message);
}

std::string Fields::text(std::string_view key, const TextCheck& check) {
  const json* value = member(key);
  if (!value) {
    // member also gives null after an earlier problem, so only a null without one means that the
    // key is missing.
    if (ok()) fail(key, "missing");
    return {};
  }
  if (!value->is_string()) {
    fail(key, "expected a string");
    return {};
  }
  std::string result = value->get<std::string>();
  run_check(key, result, check);
  return result;
}

std::string Fields::optional_text(std::string_view key, std::string fallback, const TextCheck& check) {
  const json* value = member(key);
  // The fallback is returned without going through `check`, so it may be a value the check would
  // refuse. An explicit null is not absence and fails as "expected a string".
  if (!value) return fallback;
  if (!value->is_string()) {
    fail(key, "expected a string");
    return fallback;
  }
  std::string result = value->get<std::string>();
  run_check(key, result, check);
  return result;
}

std::optional<std::string> Fields::text_or_null(std::string_view key) {
  const json* value = member(key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) {
    fail(key, "expected a string or null");
    return std::nullopt;
  }
  return value->get<std::string>();
}

bool Fields::flag(std::string_view key, bool fallback) {
  const json* value = member(key);
  if (!value) return fallback;
  if (!value->is_boolean()) {
    fail(key, "expected true or false");
    return fallback;
  }
  return value->get<bool>();
}

std::vector<std::string> Fields::texts(std::string_view key, const TextCheck& check) {
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_array()) {
    fail(key, "expected a list of strings");
    return {};
  }
  std::vector<std::string> result;
  // Stops at the first element that fails. The index goes into the key, so the second element of
  // "capabilities" is reported as "capabilities[1]".
  for (std::size_t i = 0; i < value->size() && ok(); ++i) {
    std::string element_key = std::string(key) + "[" + std::to_string(i) + "]";
    const json& element = (*value)[i];
    if (!element.is_string()) {
      fail(element_key, "expected a string");
      break;
    }
    result.push_back(element.get<std::string>());
    run_check(element_key, result.back(), check);
  }
  return result;
}

std::map<std::string, std::string> Fields::text_map(std::string_view key) {
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_object()) {
    fail(key, "expected an object of strings");
    return {};
  }
  std::map<std::string, std::string> result;
  for (const auto& [name, element] : value->items()) {
    if (!element.is_string()) {
      fail(std::string(key) + "." + name, "expected a string");
      break;
    }
    result.emplace(name, element.get<std::string>());
  }
  return result;
}

Fields Fields::object(std::string_view key, bool required) {
  const json* value = member(key);
  if (!value) {
    if (required && ok()) fail(key, "missing");
    // An absent object reads as an empty one under the same path, so the caller can ask for its
    // members as usual and gets their fallbacks.
    return Fields(empty_object(), path_of(key), problem_);
  }
  return Fields(*value, path_of(key), problem_);
}

std::vector<Fields> Fields::objects(std::string_view key) {
  const json* value = member(key);
  if (!value) return {};
  if (!value->is_array()) {
    fail(key, "expected a list of objects");
    return {};
  }
  std::vector<Fields> result;
  for (std::size_t i = 0; i < value->size(); ++i) {
    // An element that is not an object is reported by the Fields constructor under its indexed
    // path, such as "app.windows[1]: expected an object".
    result.emplace_back((*value)[i], path_of(std::string(key) + "[" + std::to_string(i) + "]"), problem_);
  }
  return result;
}

// Must come after all reads of this object, since a key not yet asked for counts as unknown.
// Nested objects are not covered: each needs its own call.
void Fields::refuse_unknown_keys() {
  if (!object_ || problem_.any()) return;
  for (const auto& [name, value] : object_->items()) {
    if (known_.find(name) == known_.end()) {
      fail(name, "unknown key");
      return;
    }
  }
}

}  // namespace casement::context_reading
