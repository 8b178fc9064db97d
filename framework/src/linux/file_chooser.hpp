#pragma once
// <input type=file> of a web view: the desktop's file chooser
// (GtkFileChooserNative: the XDG desktop portal's where the toolkit uses
// one, else the toolkit's own dialog), with the input's "multiple" and its
// "accept" types. Files dropped onto the page reach it through the engine.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace casement::linux_backend {

void attach_file_chooser(WebKitWebView* view, GtkWindow* parent);

}  // namespace casement::linux_backend
