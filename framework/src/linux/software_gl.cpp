#include "software_gl.hpp"

#include "engine_settings.hpp"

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

SoftwareGlWarmUp::SoftwareGlWarmUp() {
  if (!usable_gpu()) thread_ = std::thread(load_software_driver);
}

SoftwareGlWarmUp::~SoftwareGlWarmUp() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace casement::linux_backend
