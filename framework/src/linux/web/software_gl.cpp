#include "web/software_gl.hpp"

#include "web/engine_settings.hpp"

#include <gtk/gtk.h>

#include <dlfcn.h>
#include <limits.h>

#include <string>

namespace casement::linux_backend {

namespace {

// The GL vendor library names its folder; the drivers it loads lie in "dri"
// below it (the driver loader's built-in search path). Best effort: a driver
// found elsewhere is left to the engine.
void load_software_driver() {
  void* vendor = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!vendor) return;
  char origin[PATH_MAX] = {};
  if (dlinfo(vendor, RTLD_DI_ORIGIN, origin) != 0) return;
  // Both stay loaded: the engine's display uses them for the life of the process.
  dlopen((std::string(origin) + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

void set_toolkit_up_without_gl() {
  if (usable_gpu()) return;
  // The toolkit's own switch, read once by the set-up below; taken away
  // again so that the engine's processes do not inherit it. A switch the
  // user set stays as it is.
  const bool ours = g_getenv("GDK_GL") == nullptr;
  if (ours) g_setenv("GDK_GL", "disable", TRUE);
  gtk_parse_args(nullptr, nullptr);
  if (ours) g_unsetenv("GDK_GL");
}

SoftwareGlWarmUp::SoftwareGlWarmUp() {
  if (!usable_gpu()) thread_ = std::jthread(load_software_driver);
}

}  // namespace casement::linux_backend
