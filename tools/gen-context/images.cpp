#include "images.hpp"

#include <png.h>

#include <algorithm>
#include <array>
#include <string>

namespace gen_context {

bool has_png_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

casement::Result<DecodedImage> decode_png(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return casement::make_error(std::string("cannot be decoded: ") + image.message);
  }
  image.format = PNG_FORMAT_RGBA;
  DecodedImage decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    std::string message = image.message;
    png_image_free(&image);
    return casement::make_error("cannot be decoded: " + message);
  }
  return decoded;
}

}  // namespace gen_context
