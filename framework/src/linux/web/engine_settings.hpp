#pragma once
// How the engine draws and what it keeps, chosen for the machine it runs on.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace casement::linux_backend {

// Whether a GPU that the web process could draw with is at hand: a DRM render
// node this process may open. Without one every GL context is a software
// rasteriser, which only adds work to drawing.
bool usable_gpu();

// Choices for one web view, before its first load. Without a usable GPU: no
// compositing (pages draw straight into the view's backing store, which
// saves the compositor's memory and its frame clock) and classic scroll bars
// (overlay ones animate in and out, which costs idle CPU when drawn in
// software). With a GPU the engine's own defaults stay. Then the view's web
// process starts, so that it comes up while the window and the rest of the
// application are set up rather than after the first load is asked for.
void apply_engine_settings(WebKitWebView* view);

}  // namespace casement::linux_backend
