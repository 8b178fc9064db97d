/*
 * Fills the default notification title into the page script's template.
 */
#include "page_bridge.hpp"

#include "page_bridge_template.hpp"

namespace velto {

std::string page_bridge_script(std::string_view default_title) {
  static constexpr std::string_view slot = "%DEFAULT_TITLE%";
  std::string script(page_bridge_template);
  // The template must contain the slot: if find returned npos, replace would throw
  // std::out_of_range. Only the first occurrence is filled.
  script.replace(script.find(slot), slot.size(), default_title);
  return script;
}

}  // namespace velto
