#pragma once
// The store file's text, kept in pieces so that a write encodes only what
// changed. The file is the whole map pretty-printed with two spaces (exactly
// nlohmann's dump(2)); an array value keeps one piece per element, so that a
// new array that shares most elements with the old one re-encodes only the
// elements that are new.

#include <casement/safe_file.hpp>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::store {

// How deep a store file may nest (the map itself is the first level). The
// file's writer and every copy or comparison of a value recurse once a
// level, so deeper text is not taken in at all.
inline constexpr std::size_t max_file_depth = max_json_file_depth;
// A value nests one level less than the file that holds it.
inline constexpr std::size_t max_value_depth = max_file_depth - 1;

// The map a store file's text holds; nothing when the text is not a JSON
// object or nests deeper than max_file_depth.
std::optional<nlohmann::json> parse_file_text(std::string_view text);

// Whether `value` nests deeper than `limit` levels (a scalar is 0 levels,
// [] and [1] are 1). Walks the value without recursing.
bool nested_deeper_than(const nlohmann::json& value, std::size_t limit);

// Removes the elements whose places `removed` marks, keeping the others in order.
template <class T>
void erase_marked(std::vector<T>& elements, const std::vector<bool>& removed) {
  std::size_t kept = 0;
  for (std::size_t i = 0; i < elements.size(); ++i) {
    if (removed[i]) continue;
    if (kept != i) elements[kept] = std::move(elements[i]);
    ++kept;
  }
  elements.erase(elements.begin() + static_cast<std::ptrdiff_t>(kept), elements.end());
}

class ValueText {
 public:
  // Encodes `value` as it stands in the file at the top level of the map.
  // Elements equal to elements of `old_value` (in order, allowing removals)
  // take their pieces from `old_text` instead of being encoded again.
  static ValueText encode(const nlohmann::json& value, const nlohmann::json* old_value = nullptr,
                          const ValueText* old_text = nullptr);

  // The text after the same change to the array it encodes: `element` put at
  // `index` (appended when `index` is the array's size), or the elements
  // marked in `removed` taken out. Only the element put is encoded.
  void put_element(std::size_t index, const nlohmann::json& element);
  void erase_elements(const std::vector<bool>& removed);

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
