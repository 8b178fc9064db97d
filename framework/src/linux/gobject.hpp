#pragma once
// The back end's names for the public GLib ownership wrappers.

#include <casement/linux/gobject.hpp>

namespace casement::linux_backend {
using glib::GRef;
}  // namespace casement::linux_backend
