/*
 * Hooks a view's "authenticate" signal so that a site's challenge is cancelled and its host named
 * on stderr.
 */
#include "web/http_authentication.hpp"

#include <cstdio>

namespace casement::linux_backend {

namespace {

gboolean on_authenticate(WebKitWebView*, WebKitAuthenticationRequest* request, gpointer) {
  if (webkit_authentication_request_is_for_proxy(request)) return FALSE;
  const char* host = webkit_authentication_request_get_host(request);
  std::fprintf(stderr, "HTTP authentication refused for %s\n", host ? host : "a page");
  webkit_authentication_request_cancel(request);
  // TRUE claims the signal; the FALSE above lets the engine's default handling run for a proxy.
  return TRUE;
}

}  // namespace

void refuse_http_authentication(WebKitWebView* view) {
  g_signal_connect(view, "authenticate", G_CALLBACK(on_authenticate), nullptr);
}

}  // namespace casement::linux_backend
