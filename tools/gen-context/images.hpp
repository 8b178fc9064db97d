#pragma once
// PNG files: recognising them and decoding them to raw RGBA.

#include <casement/result.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace gen_context {

struct DecodedImage {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // rows top to bottom, 8-bit, not premultiplied
};

bool has_png_signature(std::span<const std::uint8_t> bytes);

casement::Result<DecodedImage> decode_png(std::span<const std::uint8_t> png);

}  // namespace gen_context
