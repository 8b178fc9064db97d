#pragma once
// Reads the members of a JSON object by key, keeping the first problem met
// with the key path where it was found ("app.security.csp: expected a string
// or null"). After a problem every read returns its fallback, so a reader can
// go on without checking each step and look at `problem()` once at the end.

#include <casement/result.hpp>

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace casement::context_reading {

class Problem {
 public:
  void set(std::string message) {
    if (!message_) message_ = std::move(message);
  }
  bool any() const { return message_.has_value(); }
  Error error() const { return make_error(message_.value_or("")); }

 private:
  std::optional<std::string> message_;
};

// A check of one text value; its error says what is wrong, the key is added.
using TextCheck = std::function<Result<void>(std::string_view)>;

class Fields {
 public:
  // `path` is this object's key path ("" at the top).
  Fields(const nlohmann::json& value, std::string path, Problem& problem);

  // A member that must be a string (`check`, when given, must accept it).
  std::string text(std::string_view key, const TextCheck& check = {});
  // A member that may be absent (giving `fallback`).
  std::string optional_text(std::string_view key, std::string fallback, const TextCheck& check = {});
  // A member that is a string or null; absent means null.
  std::optional<std::string> text_or_null(std::string_view key);
  bool flag(std::string_view key, bool fallback);
  // An array of strings, each passing `check`; absent means empty.
  std::vector<std::string> texts(std::string_view key, const TextCheck& check = {});
  // An object of strings; absent means empty.
  std::map<std::string, std::string> text_map(std::string_view key);
  // The members of an object-valued member; absent gives an empty object
  // unless `required`.
  Fields object(std::string_view key, bool required = false);
  // The members of each object in a list-valued member; absent means none.
  std::vector<Fields> objects(std::string_view key);
  // A member as raw JSON, if present.
  const nlohmann::json* raw(std::string_view key);

  // Records a problem with the member `key` (or with the object itself when empty).
  void fail(std::string_view key, std::string_view message);
  // Refuses members that no read above asked for, which are most often typing mistakes.
  void refuse_unknown_keys();

  std::string path_of(std::string_view key) const;
  bool ok() const { return !problem_.any(); }

 private:
  const nlohmann::json* member(std::string_view key);
  void run_check(std::string_view key, std::string_view value, const TextCheck& check);

  const nlohmann::json* object_;  // null when this is not an object
  std::string path_;
  Problem& problem_;
  std::set<std::string, std::less<>> known_;
};

// A value quoted as JSON, for messages: "1.0".
std::string json_quoted(std::string_view text);

}  // namespace casement::context_reading
