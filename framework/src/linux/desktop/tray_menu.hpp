#pragma once
// A menu served over com.canonical.dbusmenu (libdbusmenu-glib), as tray hosts
// read and drive it.

#include "gobject.hpp"

#include <casement/menu.hpp>

#include <libdbusmenu-glib/server.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace casement::linux_backend {

class DbusMenu {
 public:
  using Activated = std::function<void(const std::string& item_id)>;

  // Serves `entries` at `object_path` on the session bus; `activated` gets the
  // identifier of each chosen item, on the loop thread.
  DbusMenu(const std::string& object_path, const std::vector<MenuEntry>& entries, Activated activated);
  ~DbusMenu();
  DbusMenu(const DbusMenu&) = delete;
  DbusMenu& operator=(const DbusMenu&) = delete;

 private:
  struct Choice {
    DbusMenu* menu;
    std::string id;
  };

  static void on_item_activated(DbusmenuMenuitem*, guint timestamp, gpointer choice);

  GRef<DbusmenuServer> server_;
  std::vector<std::unique_ptr<Choice>> choices_;
  std::vector<std::pair<GRef<DbusmenuMenuitem>, gulong>> connections_;
  Activated activated_;
};

}  // namespace casement::linux_backend
