#pragma once
// A window's key bindings, seen before the web view gets the key: a bound
// chord runs its command and goes no further; every other key reaches the
// page as it would without them.

#include <casement/window_extras.hpp>

#include <gtk/gtk.h>

#include <functional>
#include <vector>

namespace casement::linux_backend {

// The chord of a key event; none with a modifier other than Shift, Control or Alt.
std::optional<KeyChord> key_chord(const GdkEventKey& event);

class KeyShortcuts {
 public:
  KeyShortcuts(GtkWindow* window, std::vector<KeyBinding> bindings, std::function<void(KeyCommand)> run);
  ~KeyShortcuts();
  KeyShortcuts(const KeyShortcuts&) = delete;
  KeyShortcuts& operator=(const KeyShortcuts&) = delete;

 private:
  static gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer self);

  GtkWindow* window_;  // not owned; outlives this
  std::vector<KeyBinding> bindings_;
  std::function<void(KeyCommand)> run_;
};

}  // namespace casement::linux_backend
