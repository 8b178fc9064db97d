#pragma once
// The engine's web process sandbox (bubblewrap): on wherever it can run.

namespace casement::linux_backend {

// Turns the sandbox on for the default web context when a sandbox like the
// engine's can be made on this machine (bwrap and xdg-dbus-proxy installed,
// namespaces allowed); otherwise says why on standard error and leaves it
// off, so the web process still starts. Call before the first web view.
void enable_web_sandbox();

}  // namespace casement::linux_backend
