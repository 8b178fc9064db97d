#pragma once
// Reads a manifest folder, checks it, and writes the generated context code.

#include "options.hpp"

#include <casement/result.hpp>

namespace gen_context {

casement::Result<void> generate(const Options& options);

}  // namespace gen_context
