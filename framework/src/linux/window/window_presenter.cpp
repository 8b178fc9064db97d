#include "window/window_presenter.hpp"

#include "compat.hpp"
#include "core/extras/present_policy.hpp"

#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

namespace casement::linux_backend {

namespace {

#ifdef GDK_WINDOWING_X11
GdkWindow* x11_surface(GtkWindow* window) {
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  return surface && GDK_IS_X11_WINDOW(surface) ? surface : nullptr;
}
#endif

struct FocusNow {
  bool window_active = false;           // this window has the focus
  bool another_program_active = false;  // a window of another program has it
};

// Where the focus is now. On X11 as the window manager says (its active
// window), not as the toolkit last heard: a focus change the toolkit has not
// seen yet must not count as this window's. Elsewhere (Wayland) no client
// may know another's windows, so anything but this window counts as another
// program.
FocusNow focus_now(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  if (GdkWindow* surface = x11_surface(window)) {
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    GdkWindow* active = gdk_screen_get_active_window(gdk_window_get_screen(surface));
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (!active) return {};
    XID active_id = gdk_x11_window_get_xid(active);
    g_object_unref(active);
    FocusNow focus;
    focus.window_active = active_id == gdk_x11_window_get_xid(surface);
    bool own = false;
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* item = toplevels; item && !own; item = item->next) {
      GdkWindow* surface_of_own = gtk_widget_get_window(GTK_WIDGET(item->data));
      own = surface_of_own && GDK_IS_X11_WINDOW(surface_of_own) && gdk_x11_window_get_xid(surface_of_own) == active_id;
    }
    g_list_free(toplevels);
    focus.another_program_active = !own;
    return focus;
  }
#endif
  bool active = gtk_widget_get_visible(GTK_WIDGET(window)) && gtk_window_is_active(window);
  return {active, !active};
}

// Raises and focuses. The user's own input goes with the launch's startup id
// (which GTK applies) or the present moment; a page's request goes with the
// time of the user's last input to this application, never a newer one, so
// that a window manager that compares times keeps the focus where the user
// went after it.
void bring_forward(GtkWindow* window, PresentReason reason) {
  gtk_window_deiconify(window);
  gtk_widget_show(GTK_WIDGET(window));
#ifdef GDK_WINDOWING_X11
  if (GdkWindow* surface = x11_surface(window); surface && reason == PresentReason::page_request) {
    guint32 last_input = gdk_x11_display_get_user_time(gdk_window_get_display(surface));
    if (last_input != 0) {
      gtk_window_present_with_time(window, last_input);
      return;
    }
  }
#endif
  if (reason == PresentReason::user_action) {
    present_window(window);
  } else {
    gtk_window_present(window);
  }
}

// Left where it is (hidden, minimised or behind): shown over the user's
// work, it would be one click away from taking the keys.
void ask_for_attention(GtkWindow* window) { gtk_window_set_urgency_hint(window, TRUE); }

}  // namespace

void present_toplevel(GtkWindow* window, PresentReason reason) {
  auto focus = focus_now(window);
  switch (detail::decide_present(reason, focus.window_active, focus.another_program_active)) {
    case detail::PresentStep::bring_forward:
      attention_seen(window);
      bring_forward(window, reason);
      return;
    case detail::PresentStep::ask_for_attention:
      ask_for_attention(window);
      return;
  }
}

void attention_seen(GtkWindow* window) { gtk_window_set_urgency_hint(window, FALSE); }

}  // namespace casement::linux_backend
