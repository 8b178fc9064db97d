#pragma once
// The store file's text, kept in pieces so that a write encodes only what
// changed. The file is the whole map pretty-printed with two spaces (exactly
// nlohmann's dump(2)); an array value keeps one piece per element, so that a
// new array that shares most elements with the old one re-encodes only the
// elements that are new.

#include <nlohmann/json.hpp>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace casement::store {

class ValueText {
 public:
  // Encodes `value` as it stands in the file at the top level of the map.
  // Elements equal to elements of `old_value` (in order, allowing removals)
  // take their pieces from `old_text` instead of being encoded again.
  static ValueText encode(const nlohmann::json& value, const nlohmann::json* old_value = nullptr,
                          const ValueText* old_text = nullptr);

  void append_to(std::string& out) const;
  std::size_t size() const;

  // The text as pieces that point into this value's texts (kept alive in `keep`).
  void append_pieces(std::vector<std::string_view>& pieces,
                     std::vector<std::shared_ptr<const std::string>>& keep) const;

 private:
  bool array_ = false;
  std::vector<std::shared_ptr<const std::string>> parts_;
};

using MapText = std::map<std::string, ValueText, std::less<>>;

// The whole file: "{\n  \"key\": value,\n ...}" in key order; "{}" when empty.
// Its pieces point into texts that `keep` holds, so the file can be written
// without putting it together in one string.
struct FileText {
  std::vector<std::string_view> pieces;
  std::vector<std::shared_ptr<const std::string>> keep;
};
FileText render_file(const MapText& map);

}  // namespace casement::store
