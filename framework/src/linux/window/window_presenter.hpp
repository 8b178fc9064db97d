#pragma once
// Bringing a toplevel forward by the desktop's activation rules: the one way
// every caller (the tray, a launch, a link, a notification click, a page's
// focus command, an event) brings a window to the front.

#include <casement/window.hpp>

#include <gtk/gtk.h>

namespace casement::linux_backend {

// For the user's own input: unminimised, shown and focused at once. For a
// page's request: the same where no other program has the focus; else the
// window stays as it is (hidden, minimised or behind) and asks for the
// user's attention (the urgency hint, which window managers show as
// demands-attention), and the focus stays where the user is typing.
void present_toplevel(GtkWindow* window, PresentReason reason);

// Ends a request for attention; for when the window gets the focus.
void attention_seen(GtkWindow* window);

}  // namespace casement::linux_backend
