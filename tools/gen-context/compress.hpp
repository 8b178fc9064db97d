#pragma once
// Brotli compression of the front-end files.

#include <casement/result.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace gen_context {

casement::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> data);

}  // namespace gen_context
