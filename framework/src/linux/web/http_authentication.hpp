#pragma once
// HTTP authentication challenges of a web view's pages. No page of the
// window signs in with HTTP authentication, so every site's challenge (a
// frame's 401 with "Basic" or "Digest", the top document's too) is cancelled
// without a dialog: the engine's own dialog would ask for a password over
// the whole window, in the application's name, for whichever site asked.
// A proxy's challenge is the user's own network and keeps the engine's dialog.

#include <webkit2/webkit2.h>

namespace casement::linux_backend {

void refuse_http_authentication(WebKitWebView* view);

}  // namespace casement::linux_backend
