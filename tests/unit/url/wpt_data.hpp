#pragma once
// Reads web-platform-tests JSON files from VELTO_WPT_DIR, in place.

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

namespace casement::url::testing {

// JSON text may hold lone UTF-16 surrogate escapes; a URL API input is a
// USV string, so each one reads as U+FFFD.
inline std::string replace_lone_surrogates(const std::string& text) {
  auto escape_value = [&](std::size_t i) -> long {
    if (i + 6 > text.size() || text[i] != '\\' || text[i + 1] != 'u') return -1;
    return std::strtol(text.substr(i + 2, 4).c_str(), nullptr, 16);
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] != '\\') {
      out += text[i++];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] != 'u') {
      out.append(text, i, 2);
      i += 2;
      continue;
    }
    long unit = escape_value(i);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      long next = escape_value(i + 6);
      if (next >= 0xDC00 && next <= 0xDFFF) {
        out.append(text, i, 12);
        i += 12;
        continue;
      }
      out += "\\uFFFD";
      i += 6;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += "\\uFFFD";
      i += 6;
    } else {
      out.append(text, i, 6);
      i += 6;
    }
  }
  return out;
}

// The parsed file, or nothing when the data folder or the file is absent.
inline std::optional<nlohmann::json> load_wpt_json(const std::string& relative_path) {
  // The environment wins; the build names the default place.
  const char* dir = std::getenv("VELTO_WPT_DIR");
  if (dir == nullptr || *dir == '\0') dir = VELTO_WPT_DIR_DEFAULT;
  std::ifstream file(std::string(dir) + "/" + relative_path, std::ios::binary);
  if (!file) return std::nullopt;
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(replace_lone_surrogates(text.str()));
}

// A gtest-safe case name: index, then the input's letters and digits.
inline std::string case_name(std::size_t index, const std::string& input) {
  std::string name = std::to_string(index);
  if (!input.empty()) name += '_';
  for (char c : input) {
    if (name.size() > 48) break;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) {
      name += c;
    } else if (name.back() != '_') {
      name += '_';
    }
  }
  return name;
}

}  // namespace casement::url::testing
