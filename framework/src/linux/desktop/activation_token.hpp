#pragma once
// The application object, made so that a launch's activation token reaches
// the running instance however the launcher handed it over.

#include <gtk/gtk.h>

namespace casement::linux_backend {

// A GtkApplication with this id and these flags. A launcher gives the
// launched program its activation token (Wayland's xdg-activation; the
// startup notification id on X11) as DESKTOP_STARTUP_ID, newer ones also or
// only as XDG_ACTIVATION_TOKEN. GTK 3 reads only the former, and passes it
// with a launch's links to the running instance (platform data
// "desktop-startup-id"), which then activates its window with it. This
// application passes a token given only as XDG_ACTIVATION_TOKEN the same
// way, and keeps the variable from the programs it starts.
GtkApplication* new_application(const char* id, GApplicationFlags flags);

}  // namespace casement::linux_backend
