/*
 * Puts the shell's icon in the system tray and connects it to the main window. create_tray builds
 * the menu first, then the icon that carries it, and stops at the first step that fails.
 * Afterwards clicks on the icon arrive in on_tray_event and menu choices in on_menu_event.
 */
#include "tray.hpp"

#include "app_constants.hpp"
#include "main_window.hpp"

#include <casement/image.hpp>
#include <casement/menu.hpp>
#include <casement/tray.hpp>

#include <string>

namespace velto {

namespace {

// These identifiers link the two ends of the menu: create_tray gives them to the items and
// on_menu_event compares against them, so a new item needs a branch there too.
constexpr std::string_view open_item_id = "open";
constexpr std::string_view quit_item_id = "quit";

// Only a released left button brings the window back; presses, other
// buttons, double clicks and pointer movement are ignored.
void on_tray_event(const casement::TrayIcon& tray, const casement::TrayEvent& event) {
  // The event is a variant; for anything but a click get_if gives null and the event is dropped.
  const auto* click = std::get_if<casement::TrayClick>(&event);
  if (click && click->button == casement::MouseButton::left && click->state == casement::ButtonState::up) {
    focus_main_window(tray.app());
  }
}

void on_menu_event(casement::AppHandle& app, std::string_view item_id) {
  if (item_id == open_item_id) focus_main_window(app);
  // Exit status 0 marks this as a normal end of the run.
  if (item_id == quit_item_id) app.exit(0);
}

}  // namespace

casement::Result<void> create_tray(casement::AppHandle& app, casement::Image icon) {
  auto open = casement::make_menu_item(std::string(open_item_id), "Open " + std::string(application_title));
  if (!open) return open.error();
  auto quit = casement::make_menu_item(std::string(quit_item_id), "Quit");
  if (!quit) return quit.error();
  auto menu = casement::make_menu({open.value(), casement::make_separator(), quit.value()});
  if (!menu) return menu.error();

  auto tray = casement::TrayIconBuilder(std::string(tray_icon_id))
                  .icon(std::move(icon))
                  .menu(std::move(menu).value())
                  .show_menu_on_left_click(true)
                  .on_tray_event(on_tray_event)
                  .on_menu_event(on_menu_event)
                  .build(app);
  if (!tray) return tray.error();
  return {};
}

}  // namespace velto
