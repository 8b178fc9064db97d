#include "shell.hpp"

#include "../named_plugin.hpp"

namespace casement::shell {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("shell"); }

}  // namespace casement::shell
