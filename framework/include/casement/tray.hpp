#pragma once
// The tray icon: an image with a menu in the system's status area, built once
// with a TrayIconBuilder and kept by the application until it ends. Its
// handlers run on the event-loop thread.

#include <casement/image.hpp>
#include <casement/menu.hpp>
#include <casement/result.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace casement {

class AppHandle;
namespace detail {
struct AppState;
}

enum class MouseButton { left, right, middle };
enum class ButtonState { down, up };

// Where the pointer was, in screen coordinates, when the system says.
struct TrayPosition {
  int x = 0;
  int y = 0;
};

struct TrayClick {
  MouseButton button = MouseButton::left;
  ButtonState state = ButtonState::up;
  TrayPosition position;
};
struct TrayDoubleClick {
  MouseButton button = MouseButton::left;
  TrayPosition position;
};
struct TrayEnter {
  TrayPosition position;
};
struct TrayMove {
  TrayPosition position;
};
struct TrayLeave {
  TrayPosition position;
};

using TrayEvent = std::variant<TrayClick, TrayDoubleClick, TrayEnter, TrayMove, TrayLeave>;

// A tray icon as its handlers see it: its identifier and its application.
class TrayIcon {
 public:
  TrayIcon(std::shared_ptr<detail::AppState> app, std::string id);

  const std::string& id() const { return id_; }
  AppHandle app() const;

 private:
  std::shared_ptr<detail::AppState> app_;
  std::string id_;
};

using TrayEventHandler = std::function<void(const TrayIcon&, const TrayEvent&)>;
using MenuEventHandler = std::function<void(AppHandle&, std::string_view item_id)>;

class TrayIconBuilder {
 public:
  explicit TrayIconBuilder(std::string id);
  ~TrayIconBuilder();

  TrayIconBuilder& icon(Image image);
  TrayIconBuilder& menu(Menu menu);
  // Whether a left click also opens the menu (where the system lets the
  // application choose).
  TrayIconBuilder& show_menu_on_left_click(bool on);
  TrayIconBuilder& on_tray_event(TrayEventHandler handler);
  TrayIconBuilder& on_menu_event(MenuEventHandler handler);

  // Builds the icon on the event-loop thread. Errors when the identifier is
  // empty or taken, the image is empty, or the system refuses the icon. A
  // system without a tray is no error: the icon appears when a tray does.
  Result<TrayIcon> build(AppHandle& app);

 private:
  struct Settings;
  std::unique_ptr<Settings> settings_;
};

}  // namespace casement
