#pragma once
// Decoded images: RGBA pixels, rows top to bottom, 4 bytes a pixel.

#include <casement/result.hpp>

#include <cstdint>
#include <span>
#include <vector>

namespace casement {

struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes
};

// Decodes a PNG file of any colour type and depth into 8-bit RGBA. The error
// is the decoder's own description of what is wrong with the data.
Result<Image> decode_png(std::span<const std::uint8_t> png);

}  // namespace casement
