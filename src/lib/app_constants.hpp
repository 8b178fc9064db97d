#pragma once
// The shell's fixed values.

#include <cstddef>
#include <string_view>

namespace velto {

inline constexpr std::string_view application_title = "Velto Desktop";
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view start_path = "/en/login";
inline constexpr std::string_view navigate_event = "velto-desktop-navigate";
inline constexpr std::string_view tray_icon_id = "main-tray";
// Context-menu items for links, and the local pages shown when the service's
// page cannot be (dist/).
inline constexpr std::string_view open_link_in_browser_label = "Open Link in Browser";
inline constexpr std::string_view copy_link_address_label = "Copy Link Address";
inline constexpr std::string_view page_stopped_page = "/page-stopped.html";
inline constexpr std::string_view unreachable_page = "/unreachable.html";
inline constexpr std::size_t context_thread_stack_size = 0x800000;  // 8 MiB

inline constexpr int main_window_width = 1280;
inline constexpr int main_window_height = 800;
inline constexpr int main_window_min_width = 960;
inline constexpr int main_window_min_height = 640;

}  // namespace velto
