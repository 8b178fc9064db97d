/*
 * Collects a tray icon's settings through chained setters and turns them into a native icon
 * registered with the application. build() checks the thread, the identifier, the image and
 * duplicates before it asks the platform for the icon, and registers the result only on success.
 * The returned TrayIcon pairs the application state with the identifier and does not hold the
 * native object.
 */
#include "app_state.hpp"

#include <casement/app.hpp>
#include <casement/tray.hpp>

namespace casement {

TrayIcon::TrayIcon(std::shared_ptr<detail::AppState> app, std::string id) : app_(std::move(app)), id_(std::move(id)) {}

AppHandle TrayIcon::app() const { return AppHandle(app_); }

struct TrayIconBuilder::Settings {
  std::string id;
  std::optional<Image> icon;
  std::optional<Menu> menu;
  bool menu_on_left_click = false;
  TrayEventHandler tray_handler;
  MenuEventHandler menu_handler;
};

TrayIconBuilder::TrayIconBuilder(std::string id) : settings_(std::make_unique<Settings>()) {
  settings_->id = std::move(id);
}

// Defaulted after Settings is complete, which a std::unique_ptr needs to delete it.
TrayIconBuilder::~TrayIconBuilder() = default;

TrayIconBuilder& TrayIconBuilder::icon(Image image) {
  settings_->icon = std::move(image);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::menu(Menu menu) {
  settings_->menu = std::move(menu);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::show_menu_on_left_click(bool on) {
  settings_->menu_on_left_click = on;
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_tray_event(TrayEventHandler handler) {
  settings_->tray_handler = std::move(handler);
  return *this;
}

TrayIconBuilder& TrayIconBuilder::on_menu_event(MenuEventHandler handler) {
  settings_->menu_handler = std::move(handler);
  return *this;
}

namespace {

Result<void> check_icon(const std::optional<Image>& icon) {
  if (!icon) return {};
  // Multiplied in 64 bits, so large sides do not wrap in a narrower type. A 16 by 16 icon has 256
  // pixels and must hold 1024 values.
  const std::uint64_t pixels = std::uint64_t{icon->width} * icon->height;
  if (pixels == 0) return Error{"the tray icon image is empty"};
  if (icon->rgba.size() != pixels * 4) return Error{"the tray icon image does not hold width * height RGBA pixels"};
  return {};
}

}  // namespace

Result<TrayIcon> TrayIconBuilder::build(AppHandle& app) {
  auto& state = detail::AppAccess::state(app);
  if (!state.platform->on_loop_thread()) return Error{"tray icons are built on the event-loop thread"};
  if (settings_->id.empty()) return Error{"a tray icon needs an identifier"};
  if (auto checked = check_icon(settings_->icon); !checked) return checked.error();
  if (state.trays.count(settings_->id)) return Error{"a tray icon \"" + settings_->id + "\" exists already"};

  // The handlers hold the application weakly: the application owns the tray.
  std::weak_ptr<detail::AppState> weak = state.shared_from_this();
  detail::TraySpec spec;
  spec.id = settings_->id;
  // The icon and both handlers are moved out of the builder, before create_tray is known to
  // succeed.
  if (settings_->icon) spec.icon = std::move(*settings_->icon);
  if (settings_->menu) spec.menu = settings_->menu->entries();
  spec.menu_on_left_click = settings_->menu_on_left_click;
  spec.on_event = [weak, id = spec.id, handler = std::move(settings_->tray_handler)](const TrayEvent& event) {
    // Holding `owner` keeps the application state alive while the handler runs; once it is gone
    // the event is dropped.
    auto owner = weak.lock();
    if (owner && handler) handler(TrayIcon(owner, id), event);
  };
  spec.on_menu = [weak, handler = std::move(settings_->menu_handler)](const std::string& item_id) {
    auto owner = weak.lock();
    if (!owner || !handler) return;
    AppHandle handle(owner);
    handler(handle, item_id);
  };

  auto native = state.platform->create_tray(std::move(spec));
  if (!native) return native.error();
  // `spec` has been moved away, so the identifier comes from the settings, which still hold it.
  state.trays.emplace(settings_->id, std::move(native).value());
  return TrayIcon(state.shared_from_this(), settings_->id);
}

}  // namespace casement
