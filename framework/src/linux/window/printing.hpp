#pragma once
// Printing a web view's page through the desktop's print dialog: the page's
// window.print() and Ctrl+P. The dialog's "Print to File" makes a PDF.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace casement::linux_backend {

void attach_printing(WebKitWebView* view, GtkWindow* window);

}  // namespace casement::linux_backend
