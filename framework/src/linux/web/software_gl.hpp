#pragma once
// GL on a machine without a GPU, where every GL display is the system's
// software rasteriser: a driver library large enough that loading and
// relocating it costs about a hundred milliseconds of the start, and a
// display on it tens more. Only the engine's web context needs one: the
// toolkit's own GL stays off, and the driver is loaded on a worker thread
// from the first moment, so that it is (partly) in place when the web
// context asks for it. With a GPU nothing changes.

#include <thread>

namespace casement::linux_backend {

// Sets the toolkit up (all but its display) with its own GL turned off, so
// that the software driver is set up once, for the engine's web context, and
// not a second time for the toolkit's choice of visuals (nothing with a
// usable GPU). The toolkit then opens its display while the driver loads:
// call before SoftwareGlWarmUp, and before any other thread reads the
// environment.
void set_toolkit_up_without_gl();

// Loads the software driver on a worker thread for its lifetime (nothing
// with a usable GPU). Its end waits for the thread: a process must not run
// its exit handlers while a library is still being set up.
class SoftwareGlWarmUp {
 public:
  SoftwareGlWarmUp();

 private:
  std::jthread thread_;
};

}  // namespace casement::linux_backend
