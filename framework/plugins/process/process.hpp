#pragma once
// Process control: exit and restart from pages.

#include <casement/plugin.hpp>

#include <memory>
#include <string>
#include <vector>

namespace casement::process {

std::unique_ptr<Plugin> init();

// What the next run's environment adds ("NAME=value" entries) when this run
// ends for a page's restart: the times of the chain's recent restarts, by
// which a restart loop is refused (restart_limit.hpp).
std::vector<std::string> restart_environment();

}  // namespace casement::process
