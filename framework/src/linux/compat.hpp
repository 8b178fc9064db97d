#pragma once
// The one place for toolkit version differences and display-server specifics.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include <string>

namespace casement::linux_backend {

// Raises and focuses a window. Window managers refuse a focus request that
// carries no timestamp newer than the user's last input, so on X11 the
// server's current time goes with it. Elsewhere (Wayland) GTK activates the
// window with the activation token of the launch being handled, when the
// compositor takes such tokens; no server time is asked for there.
inline void present_window(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window));
  if (surface && GDK_IS_X11_WINDOW(surface)) {
    gtk_window_present_with_time(window, gdk_x11_get_server_time(surface));
    return;
  }
#endif
  gtk_window_present(window);
}

// How the XDG desktop portal names a window for its dialogs to stay above:
// "x11:" and the window's XID in hex on X11. Elsewhere "" (no parent): a
// Wayland window needs a handle exported through the compositor first.
inline std::string portal_parent_handle(GtkWindow* window) {
#ifdef GDK_WINDOWING_X11
  GdkWindow* surface = window ? gtk_widget_get_window(GTK_WIDGET(window)) : nullptr;
  if (surface && GDK_IS_X11_WINDOW(surface)) {
    gchar* handle = g_strdup_printf("x11:%lx", static_cast<unsigned long>(gdk_x11_window_get_xid(surface)));
    std::string text(handle);
    g_free(handle);
    return text;
  }
#endif
  return "";
}

// A load that a content filter stopped. WebKitGTK 2.50 fails it with a
// policy error whose code its public enumeration does not name.
inline bool is_blocked_by_content_filter(const GError* error) {
  constexpr int blocked_by_content_blocker = 104;
  return error->domain == WEBKIT_POLICY_ERROR && error->code == blocked_by_content_blocker;
}

}  // namespace casement::linux_backend
