/*
 * Compresses a byte span with Brotli in one call, at the highest quality, and returns the bytes or
 * an error.
 */
#include "compress.hpp"

#include <brotli/encode.h>

#include <algorithm>

namespace gen_context {

casement::Result<std::vector<std::uint8_t>> brotli_compress(std::span<const std::uint8_t> data) {
  std::size_t size = std::max<std::size_t>(BrotliEncoderMaxCompressedSize(data.size()), 64);
  std::vector<std::uint8_t> out(size);
  // `size` goes in as capacity and comes out as bytes written.
  if (!BrotliEncoderCompress(BROTLI_MAX_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, data.size(), data.data(),
                             &size, out.data())) {
    return casement::make_error("Brotli compression failed");
  }
  out.resize(size);
  return out;
}

}  // namespace gen_context
