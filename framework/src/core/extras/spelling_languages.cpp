/*
 * Reduces locale values to dictionary names and collects them by priority. Each candidate goes
 * through dictionary_name, which returns an empty text for what is unusable, and then add, which
 * drops empty and repeated names.
 */
#include "spelling_languages.hpp"

#include <algorithm>
#include <cctype>

namespace casement::detail {

namespace {

// "de_DE.UTF-8@euro" -> "de_DE"; empty for no language.
std::string dictionary_name(std::string_view locale) {
  auto end = locale.find_first_of(".@");
  std::string name(locale.substr(0, end));
  if (name == "C" || name == "POSIX") return {};
  bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-';
  });
  // One character outside letters, digits, "_" and "-" rejects the whole name: "de/DE" gives none.
  return plain ? name : std::string{};
}

void add(std::vector<std::string>& names, std::string name) {
  if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(std::move(name));
}

}  // namespace

std::vector<std::string> spelling_languages(const LocaleVariables& locale) {
  std::vector<std::string> names;
  std::string_view single = !locale.lc_all.empty()        ? locale.lc_all
                            : !locale.lc_messages.empty() ? locale.lc_messages
                                                          : locale.lang;
  // LANGUAGE counts only with a locale other than "C", as gettext has it.
  if (!dictionary_name(single).empty()) {
    std::string_view list = locale.language;
    // Empty entries, as in "de::en", yield no name.
    while (!list.empty()) {
      auto colon = list.find(':');
      add(names, dictionary_name(list.substr(0, colon)));
      list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
  }
  // The single locale comes after the list: LANGUAGE "de:en" with LANG "de_DE.UTF-8" gives "de",
  // "en", "de_DE".
  add(names, dictionary_name(single));
  if (names.empty()) names.emplace_back("en_US");
  return names;
}

}  // namespace casement::detail
