#pragma once
// GL on a machine without a GPU, where every GL display is the system's
// software rasteriser: a driver library large enough that loading and
// relocating it costs about a hundred milliseconds of the start. The
// toolkit loads it while it opens its display, and the engine's web context
// needs it on the loop thread; loaded on a worker thread from the first
// moment, it is (partly) in place when they ask for it. With a GPU nothing
// changes.

#include <thread>

namespace casement::linux_backend {

// Loads the software driver on a worker thread for its lifetime (nothing
// with a usable GPU). Its end waits for the thread: a process must not run
// its exit handlers while a library is still being set up.
class SoftwareGlWarmUp {
 public:
  SoftwareGlWarmUp();
  ~SoftwareGlWarmUp();
  SoftwareGlWarmUp(const SoftwareGlWarmUp&) = delete;
  SoftwareGlWarmUp& operator=(const SoftwareGlWarmUp&) = delete;

 private:
  std::thread thread_;
};

}  // namespace casement::linux_backend
