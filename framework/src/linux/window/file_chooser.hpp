#pragma once
// <input type=file> of a web view: the desktop's file chooser, with the
// input's "multiple" and its "accept" types: the XDG desktop portal's where
// a running portal offers one (portal_file_chooser.hpp), else the toolkit's
// own dialog. Files dragged onto an <input type=file> reach the page through
// the engine, with no part of the shell; the engine gives a page's own drop
// handlers none (WebKitGTK 2.50 opens DataTransfer's files to drags on its
// Cocoa ports only), and a file dropped elsewhere is a top-frame load of a
// file: URL, which the navigation policy stops.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace casement::linux_backend {

void attach_file_chooser(WebKitWebView* view, GtkWindow* parent);

}  // namespace casement::linux_backend
