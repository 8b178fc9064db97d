#pragma once
// The engine's web process sandbox (bubblewrap): on wherever it can run.

#include <string>
#include <thread>

namespace casement::linux_backend {

// Whether a sandbox like the engine's can be made on this machine (bwrap and
// xdg-dbus-proxy installed, namespaces allowed), found out by one trial run
// of bwrap on a thread of its own from the moment it is made, so that the
// loop thread goes on setting the toolkit up meanwhile. Its end waits for
// the trial: a process must not end with its child unwaited.
class WebSandboxTrial {
 public:
  WebSandboxTrial();
  WebSandboxTrial(const WebSandboxTrial&) = delete;  // the trial writes to this one

  // Waits for the trial, then turns the sandbox on for the default web
  // context where it works; otherwise says why on standard error and leaves
  // it off, so the web process still starts. Call before the first web view.
  void enable_web_sandbox();

 private:
  bool wanted_ = true;
  std::string why_not_;  // empty: it works
  std::jthread thread_;  // last: it ends first, while the others still stand
};

}  // namespace casement::linux_backend
