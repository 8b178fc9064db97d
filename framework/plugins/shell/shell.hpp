#pragma once
// The shell plug-in: opening targets with the system.

#include <casement/plugin.hpp>

#include <memory>

namespace casement::shell {

std::unique_ptr<Plugin> init();

}  // namespace casement::shell
