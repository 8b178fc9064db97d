#include "software_gl.hpp"

#include "engine_settings.hpp"

#include <dlfcn.h>
#include <limits.h>

#include <string>

namespace casement::linux_backend {

namespace {

// The GL vendor libraries name their folder; the driver they load lies in
// "dri" below it (the driver loader's built-in search path). In the order
// they are asked for: the toolkit's GLX while it opens its display, the
// driver, the engine's EGL for its web context. One load at a time: between
// them the loop thread may take the dynamic loader's lock. Best effort: a
// driver found elsewhere is left to the engine. All stay loaded: the
// toolkit and the engine use them for the life of the process.
void load_software_driver() {
  void* vendor = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!vendor) vendor = dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
  if (!vendor) return;
  char origin[PATH_MAX] = {};
  if (dlinfo(vendor, RTLD_DI_ORIGIN, origin) != 0) return;
  dlopen((std::string(origin) + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_LOCAL);
  dlopen("libEGL_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
}

}  // namespace

SoftwareGlWarmUp::SoftwareGlWarmUp() {
  if (!usable_gpu()) thread_ = std::thread(load_software_driver);
}

SoftwareGlWarmUp::~SoftwareGlWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace casement::linux_backend
