/*
 * Turns a text into Brotli bytes: the buffer starts at the encoder's upper bound, and size, passed
 * in as capacity, comes back as the length to keep.
 */
#pragma once
// Test helper: Brotli-compresses a text the way the build does.

#include <brotli/encode.h>

#include <cstdint>
#include <string_view>
#include <vector>

inline std::vector<std::uint8_t> brotli(std::string_view text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
  std::vector<std::uint8_t> out(size);
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}
