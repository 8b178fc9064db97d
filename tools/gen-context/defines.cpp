/*
 * Fills in references in the strings of a JSON document, in place. A recursive walk starts at the
 * root with an empty path and extends it at each key or index, so that an error can say where it
 * arose. The first error ends the walk, and strings replaced before it stay replaced.
 */
#include "defines.hpp"

namespace gen_context {
namespace {

using nlohmann::json;

// Inserted values are not scanned again, so a define holding "${X}" is copied as it is. The first
// "}" closes a reference, so a fallback cannot contain one.
casement::Result<std::string> substitute(const std::string& text, const std::map<std::string, std::string>& defines) {
  std::string out;
  std::size_t pos = 0;
  while (true) {
    std::size_t start = text.find("${", pos);
    if (start == std::string::npos) {
      out += text.substr(pos);
      return out;
    }
    std::size_t end = text.find('}', start);
    if (end == std::string::npos) return casement::make_error("\"${\" without a closing \"}\"");
    out += text.substr(pos, start - pos);

    std::string reference = text.substr(start + 2, end - start - 2);
    std::size_t fallback_mark = reference.find(":-");
    // For "HOST:-local" the name is "HOST" and the fallback "local"; without ":-" the mark is npos
    // and substr takes it all.
    std::string name = reference.substr(0, fallback_mark);
    // A define set to "" still wins over the fallback.
    if (auto it = defines.find(name); it != defines.end()) {
      out += it->second;
    } else if (fallback_mark != std::string::npos) {
      out += reference.substr(fallback_mark + 2);
    } else {
      return casement::make_error("${" + name + "} has no value (give it with DEFINES " + name + "=...)");
    }
    pos = end + 1;
  }
}

std::string child_path(const std::string& path, const std::string& key) {
  return path.empty() ? key : path + "." + key;
}

casement::Result<void> substitute_at(json& value, const std::string& path,
                                     const std::map<std::string, std::string>& defines) {
  if (value.is_string()) {
    auto replaced = substitute(value.get<std::string>(), defines);
    if (!replaced) return casement::make_error(path + ": " + replaced.error().message);
    value = std::move(replaced).value();
  } else if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i) {
      auto result = substitute_at(value[i], path + "[" + std::to_string(i) + "]", defines);
      if (!result) return result;
    }
  } else if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      auto result = substitute_at(member, child_path(path, key), defines);
      if (!result) return result;
    }
  }
  return {};
}

}  // namespace

casement::Result<void> substitute_defines(json& document, const std::map<std::string, std::string>& defines) {
  return substitute_at(document, "", defines);
}

}  // namespace gen_context
