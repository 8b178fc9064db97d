/*
 * Recognises PNG data by its first eight bytes alone, so a match says nothing about the rest.
 */
#include "images.hpp"

#include <algorithm>
#include <array>

namespace gen_context {

bool has_png_signature(std::span<const std::uint8_t> bytes) {
  static constexpr std::array<std::uint8_t, 8> signature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // The length test must come first, because std::equal would read beyond a shorter span.
  return bytes.size() >= signature.size() && std::equal(signature.begin(), signature.end(), bytes.begin());
}

}  // namespace gen_context
