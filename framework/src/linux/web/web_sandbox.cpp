#include "web/web_sandbox.hpp"

#include "gobject.hpp"
#include "web/web_context.hpp"

#include <webkit2/webkit2.h>

#include <cstdio>
#include <string>

namespace casement::linux_backend {

namespace {

constexpr const char* bwrap = "/usr/bin/bwrap";
constexpr const char* dbus_proxy = "/usr/bin/xdg-dbus-proxy";

// The engine starts its web process through bwrap with new namespaces of
// every kind it can have; a machine that refuses them (a container without
// user namespaces, say) would leave every page blank. One run of bwrap with
// the same kinds shows whether it will work. Empty: it works.
std::string why_not_sandboxed() {
  if (!g_file_test(bwrap, G_FILE_TEST_IS_EXECUTABLE)) return std::string(bwrap) + " is not installed";
  if (!g_file_test(dbus_proxy, G_FILE_TEST_IS_EXECUTABLE)) return std::string(dbus_proxy) + " is not installed";
  const char* argv[] = {bwrap, "--ro-bind", "/", "/", "--unshare-all", "--die-with-parent", "/bin/true", nullptr};
  gchar* raw_output = nullptr;
  gint status = 0;
  GError* raw_error = nullptr;
  gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr, G_SPAWN_STDOUT_TO_DEV_NULL, nullptr,
                              nullptr, nullptr, &raw_output, &status, &raw_error);
  glib::Text standard_error(raw_output);
  glib::Error error(raw_error);
  if (!ran) return std::string("bwrap did not start: ") + (error ? error->message : "unknown error");
  if (g_spawn_check_wait_status(status, nullptr)) return {};
  std::string why = std::string("bwrap cannot make a sandbox here: ") + (standard_error ? standard_error.get() : "");
  while (!why.empty() && why.back() == '\n') why.pop_back();
  return why;
}

}  // namespace

WebSandboxTrial::WebSandboxTrial() {
  // The engine's own switch for turning its sandbox off is honoured as it is.
  wanted_ = g_getenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS") == nullptr;
  if (wanted_) thread_ = std::jthread([this] { why_not_ = why_not_sandboxed(); });
}

void WebSandboxTrial::enable_web_sandbox() {
  if (!wanted_) return;
  if (thread_.joinable()) thread_.join();
  if (!why_not_.empty()) {
    std::fprintf(stderr, "web process sandbox off: %s\n", why_not_.c_str());
    return;
  }
  webkit_web_context_set_sandbox_enabled(web_context(), TRUE);
}

}  // namespace casement::linux_backend
