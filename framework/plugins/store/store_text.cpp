/*
 * Turns a store's map into file text out of pieces that were encoded earlier. A non-empty array
 * has one shared string per element, any other value has a single one. Brackets, commas and the
 * indent before an element are not stored but added when the pieces are strung together, so
 * replacing or removing an element leaves the other strings untouched.
 */
#include "store_text.hpp"

#include <casement/json_depth.hpp>

#include <utility>
#include <vector>

namespace casement::store {

namespace {

using nlohmann::json;

constexpr unsigned indent_step = 2;
constexpr unsigned value_indent = 2;    // a value of the map
constexpr unsigned element_indent = 4;  // an element of an array value

// The first line gets no indent, later ones do: {"a": 1} at indent 2 puts "a" after four spaces
// and the closing brace after two.
std::shared_ptr<const std::string> encode_at(const json& value, unsigned indent) {
  auto text = std::make_shared<std::string>();
  // Invalid UTF-8 in a text is written as U+FFFD rather than failing the write.
  nlohmann::detail::serializer<json> serializer(nlohmann::detail::output_adapter<char, std::string>(*text), ' ',
                                                json::error_handler_t::replace);
  serializer.dump(value, true, false, indent_step, indent);
  return text;
}

}  // namespace

std::optional<json> parse_file_text(std::string_view text) {
  if (json_text_deeper_than(text, max_file_depth)) return std::nullopt;
  // The parser itself does not recurse; only what comes after it would.
  auto parsed = json::parse(text, nullptr, false);
  // With exceptions off, malformed text yields a discarded value, which fails this test too.
  if (!parsed.is_object()) return std::nullopt;
  return parsed;
}

// For [[1]] the outer array is taken at depth 1 and the inner at 2, so it exceeds limit 1 but not
// 2. Empty containers count as a level.
bool nested_deeper_than(const json& value, std::size_t limit) {
  // Containers still to look into, with the depth of their elements.
  std::vector<std::pair<const json*, std::size_t>> pending;
  if (value.is_structured()) pending.emplace_back(&value, 1);
  while (!pending.empty()) {
    auto [container, depth] = pending.back();
    pending.pop_back();
    if (depth > limit) return true;
    for (const auto& element : *container) {
      if (element.is_structured()) pending.emplace_back(&element, depth + 1);
    }
  }
  return false;
}

ValueText ValueText::encode(const json& value, const json* old_value, const ValueText* old_text) {
  ValueText text;
  if (!value.is_array() || value.empty()) {
    text.parts_.push_back(encode_at(value, value_indent));
    return text;
  }
  text.array_ = true;
  text.parts_.reserve(value.size());
  // The sizes must agree because piece i is taken as the text of old element i.
  const bool reuse = old_value && old_text && old_text->array_ && old_value->is_array() &&
                     old_value->size() == old_text->parts_.size();
  std::size_t next_old = 0;
  for (const auto& element : value) {
    if (reuse) {
      // The same element, or the one after it when an element was removed.
      bool found = false;
      // From [a,b,c] to [a,c]: a matches at place 0, c fails against b and matches one further,
      // and next_old becomes 3. Without a match next_old stays, so an inserted element does not
      // disturb those after it. After two neighbours are removed, later elements may be encoded
      // anew.
      for (std::size_t ahead = 0; ahead < 2 && next_old + ahead < old_value->size(); ++ahead) {
        if ((*old_value)[next_old + ahead] == element) {
          text.parts_.push_back(old_text->parts_[next_old + ahead]);
          next_old += ahead + 1;
          found = true;
          break;
        }
      }
      if (found) continue;
    }
    text.parts_.push_back(encode_at(element, element_indent));
  }
  return text;
}

// An empty array is one piece, "[]", like any value that is not an array.
void ValueText::put_element(std::size_t index, const json& element) {
  if (!array_) {
    array_ = true;
    parts_.clear();
  }
  auto text = encode_at(element, element_indent);
  if (index < parts_.size()) {
    // Only the pointer is replaced; a FileText that keeps the old string can still be written.
    parts_[index] = std::move(text);
  } else {
    parts_.push_back(std::move(text));
  }
}

// `removed` needs a mark for each piece, since erase_marked indexes it without a check.
void ValueText::erase_elements(const std::vector<bool>& removed) {
  if (!array_) return;
  erase_marked(parts_, removed);
  // Without its last element the array goes back to the single piece "[]"; otherwise it would be
  // written as brackets on two lines.
  if (parts_.empty()) *this = encode(json::array());
}

// An upper bound, not the exact length: [1,2] gives 16 + 7 + 7 = 30, while append_to writes 18
// characters.
std::size_t ValueText::size() const {
  std::size_t total = 16;
  for (const auto& part : parts_) total += part->size() + element_indent + 2;
  return total;
}

void ValueText::append_to(std::string& out) const {
  if (!array_) {
    out += *parts_.front();
    return;
  }
  out += "[\n";
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    out.append(element_indent, ' ');
    out += *parts_[i];
    out += i + 1 < parts_.size() ? ",\n" : "\n";
  }
  out.append(value_indent, ' ');
  out += ']';
}

void ValueText::append_pieces(std::vector<std::string_view>& pieces,
                              std::vector<std::shared_ptr<const std::string>>& keep) const {
  // Literals last as long as the program, so these views need no entry in `keep`. Their spaces
  // must match element_indent and value_indent.
  static constexpr std::string_view open = "[\n", element_start = "    ", between = ",\n", close = "\n  ]";
  for (const auto& part : parts_) keep.push_back(part);
  if (!array_) {
    pieces.push_back(*parts_.front());
    return;
  }
  pieces.push_back(open);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    if (i > 0) pieces.push_back(between);
    pieces.push_back(element_start);
    pieces.push_back(*parts_[i]);
  }
  pieces.push_back(close);
}

FileText render_file(const MapText& map) {
  FileText file;
  if (map.empty()) {
    file.pieces.push_back("{}");
    return file;
  }
  file.pieces.push_back("{\n");
  std::size_t written = 0;
  for (const auto& [key, value] : map) {
    auto key_text = std::make_shared<std::string>("  " + json(key).dump(-1, ' ', false, json::error_handler_t::replace) + ": ");
    // The view stays valid when the pointer moves into `keep`, as the string itself does not move.
    file.pieces.push_back(*key_text);
    file.keep.push_back(std::move(key_text));
    value.append_pieces(file.pieces, file.keep);
    file.pieces.push_back(++written < map.size() ? ",\n" : "\n");
  }
  file.pieces.push_back("}");
  return file;
}

}  // namespace casement::store
