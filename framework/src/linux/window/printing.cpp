#include "window/printing.hpp"

#include "gobject.hpp"

namespace casement::linux_backend {

namespace {

void run_print_dialog(WebKitWebView* view, GtkWindow* parent) {
  auto operation = GRef<WebKitPrintOperation>::adopt(webkit_print_operation_new(view));
  webkit_print_operation_run_dialog(operation.get(), parent);
}

gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer view) {
  auto modifiers = event->state & gtk_accelerator_get_default_mod_mask();
  if (modifiers != GDK_CONTROL_MASK || gdk_keyval_to_lower(event->keyval) != GDK_KEY_p) return FALSE;
  WebKitWebView* web_view = WEBKIT_WEB_VIEW(view);
  run_print_dialog(web_view, GTK_WINDOW(gtk_widget_get_toplevel(GTK_WIDGET(web_view))));
  return TRUE;
}

}  // namespace

// window.print() is the engine's own: its "print" handler runs the same
// dialog for the view's window.
void attach_printing(WebKitWebView* view, GtkWindow* window) {
  g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), view);
}

}  // namespace casement::linux_backend
