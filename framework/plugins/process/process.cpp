#include "process.hpp"

#include "../named_plugin.hpp"

namespace casement::process {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("process"); }

}  // namespace casement::process
