// PNG decoding through libpng's simplified reading interface.

#include <casement/image.hpp>

#include <png.h>

#include <string>

namespace casement {

Result<Image> decode_png(std::span<const std::uint8_t> png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    return Error{image.message};
  }
  // Must be set before the buffer is sized, since PNG_IMAGE_SIZE depends on the format: a 2 by 3
  // image takes 2 * 4 * 3 = 24 bytes.
  image.format = PNG_FORMAT_RGBA;
  Image decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  // The row stride of 0 means tightly packed rows, which matches that size.
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
    Error error{image.message};
    png_image_free(&image);
    return error;
  }
  return decoded;
}

}  // namespace casement
