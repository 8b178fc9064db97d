/*
 * Checks the parts of a menu before they are built, so that mistakes come back as errors.
 * make_menu_item validates one item and runs its accelerator through parse_accelerator; make_menu
 * then checks identifiers across the entries it is given.
 */
#include <casement/menu.hpp>

#include <algorithm>
#include <cctype>
#include <set>

namespace casement {

namespace {

// tolower is undefined for negative values other than EOF, hence the unsigned char parameter.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// Sets the modifier `name` names; false when it names none.
bool apply_modifier(std::string_view name, Accelerator& accelerator) {
  const std::string key = lower(name);
  // The assignment yields true, so one statement sets the flag and reports the match.
  if (key == "ctrl" || key == "control") return accelerator.control = true;
  if (key == "shift") return accelerator.shift = true;
  if (key == "alt" || key == "option") return accelerator.alt = true;
  if (key == "super" || key == "meta") return accelerator.super = true;
  return false;
}

}  // namespace

Result<Accelerator> parse_accelerator(std::string_view text) {
  Accelerator accelerator;
  std::size_t start = 0;
  for (;;) {
    std::size_t plus = text.find('+', start);
    std::string_view part = text.substr(start, plus == std::string_view::npos ? plus : plus - start);
    // Catches empty text, "Ctrl+" and also "Ctrl++", so a plus sign cannot be the key.
    if (part.empty()) return Error{"accelerator \"" + std::string(text) + "\" has an empty part"};
    // The last part is the key, kept as written and not checked: "Ctrl+Shift+N" sets two modifiers
    // and the key "N", while "Ctrl" alone becomes a key.
    if (plus == std::string_view::npos) {
      accelerator.key = std::string(part);
      return accelerator;
    }
    if (!apply_modifier(part, accelerator)) {
      return Error{"accelerator \"" + std::string(text) + "\": unknown modifier \"" + std::string(part) + "\""};
    }
    start = plus + 1;
  }
}

Result<MenuItem> make_menu_item(std::string id, std::string label, bool enabled, std::string accelerator) {
  if (id.empty()) return Error{"a menu item needs an identifier"};
  if (label.empty()) return Error{"menu item \"" + id + "\" needs a label"};
  if (!accelerator.empty()) {
    // Parsed only to find errors; the item keeps the text.
    if (auto parsed = parse_accelerator(accelerator); !parsed) return parsed.error();
  }
  return MenuItem{std::move(id), std::move(label), enabled, std::move(accelerator)};
}

MenuSeparator make_separator() { return {}; }

Result<Menu> make_menu(std::vector<MenuEntry> entries) {
  std::set<std::string, std::less<>> ids;
  for (const auto& entry : entries) {
    const auto* item = std::get_if<MenuItem>(&entry);
    // Entries that are not a MenuItem have no part in the duplicate check.
    if (item && !ids.insert(item->id).second) return Error{"menu item \"" + item->id + "\" appears twice"};
  }
  return Menu(std::move(entries));
}

}  // namespace casement
