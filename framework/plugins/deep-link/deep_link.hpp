#pragma once
// Deep links: the application's own URL schemes, handed over by the system.

#include <casement/plugin.hpp>

#include <memory>

namespace casement::deep_link {

std::unique_ptr<Plugin> init();

}  // namespace casement::deep_link
