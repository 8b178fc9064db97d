/*
 * Turns key presses on a window into commands. Each press becomes a chord that is looked up in the
 * bindings; a hit calls the function given to the constructor and stops the key there, a miss lets
 * it travel on.
 */
#include "window/key_shortcuts.hpp"

namespace casement::linux_backend {

std::optional<KeyChord> key_chord(const GdkEventKey& event) {
  GdkModifierType held = static_cast<GdkModifierType>(event.state & gtk_accelerator_get_default_mod_mask());
  constexpr auto counted = GDK_SHIFT_MASK | GDK_CONTROL_MASK | GDK_MOD1_MASK;
  // A modifier such as Super rules the chord out. Shift is accepted but not recorded, and the key
  // name is lowercased, so Ctrl+Shift+P gives "p" with Control, the same chord as Ctrl+P.
  if ((held & ~counted) != 0) return std::nullopt;
  const char* name = gdk_keyval_name(gdk_keyval_to_lower(event.keyval));
  if (!name) return std::nullopt;
  return KeyChord{name, (held & GDK_CONTROL_MASK) != 0, (held & GDK_MOD1_MASK) != 0};
}

KeyShortcuts::KeyShortcuts(GtkWindow* window, std::vector<KeyBinding> bindings, std::function<void(KeyCommand)> run)
    : window_(window), bindings_(std::move(bindings)), run_(std::move(run)) {
  g_signal_connect(window_, "key-press-event", G_CALLBACK(on_key_press), this);
}

KeyShortcuts::~KeyShortcuts() { g_signal_handlers_disconnect_by_data(window_, this); }

// Connected to the window, so it runs before the window hands the key to
// the focused web view.
gboolean KeyShortcuts::on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* self = static_cast<KeyShortcuts*>(data);
  auto chord = key_chord(*event);
  if (!chord) return FALSE;
  auto command = find_key_command(self->bindings_, *chord);
  if (!command) return FALSE;
  self->run_(*command);
  return TRUE;
}

}  // namespace casement::linux_backend
