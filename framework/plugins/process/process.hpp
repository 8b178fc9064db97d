#pragma once
// Process control: exit and restart from pages.

#include <casement/plugin.hpp>

#include <memory>

namespace casement::process {

std::unique_ptr<Plugin> init();

}  // namespace casement::process
