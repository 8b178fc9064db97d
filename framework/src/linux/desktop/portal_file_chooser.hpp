#pragma once
// <input type=file> through the XDG desktop portal's file chooser
// (org.freedesktop.portal.FileChooser.OpenFile), where a running portal on
// the session bus offers one. The shell asks the portal itself: the
// toolkit's GtkFileChooserNative goes there only inside a sandboxed app or
// with GTK_USE_PORTAL=1, and that variable also moves GIO's network monitor
// to the portal.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <string>

namespace casement::linux_backend {

// Asks the portal, if one owns its name on the session bus and offers the
// file chooser, to let the user pick files for `request`: the chosen local
// files go to the engine, any other answer or an error cancels the request.
// Without such a portal `otherwise` runs instead (now or later, from the
// loop). The portal is never started for this: a name with no owner counts
// as no portal.
void choose_through_portal(WebKitFileChooserRequest* request, GtkWindow* parent, const std::string& title,
                           std::function<void()> otherwise);

}  // namespace casement::linux_backend
