#pragma once
// PNG files: recognising them (decoding is the framework's casement::decode_png).

#include <casement/image.hpp>

#include <cstdint>
#include <span>

namespace gen_context {

bool has_png_signature(std::span<const std::uint8_t> bytes);

}  // namespace gen_context
