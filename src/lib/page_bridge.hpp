#pragma once

#include <string>
#include <string_view>

namespace velto {

// The script every document of the main window gets at its start: it puts
// window.__VELTO_DESKTOP__ on the page. `default_title` is the notification
// title used when a page gives none; it is inserted into a JavaScript string
// literal as it is, so it must hold no quote or backslash.
std::string page_bridge_script(std::string_view default_title);

}  // namespace velto
