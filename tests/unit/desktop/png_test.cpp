/*
 * Decodes the tray icon and checks its size and three sample pixels, then hands broken input to
 * the same decoder and expects an error that carries a message. Both halves read the icon through
 * one helper, from the path in the TRAY_ICON_PNG macro.
 */
#include <casement/image.hpp>

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <vector>

namespace casement {
namespace {

std::vector<std::uint8_t> tray_icon_file() {
  std::ifstream file(TRAY_ICON_PNG, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::array<std::uint8_t, 4> pixel(const Image& image, std::uint32_t x, std::uint32_t y) {
  // Rows follow one another without padding, four bytes a pixel: in the 512-wide icon, pixel (30,
  // 256) starts at byte (256 * 512 + 30) * 4 = 524408. Widening y first keeps the product out of
  // 32-bit arithmetic.
  const auto* p = &image.rgba[(std::size_t{y} * image.width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(DecodePng, TheTrayIconDecodesToItsOwnColours) {
  auto png = tray_icon_file();
  ASSERT_FALSE(png.empty());
  auto image = decode_png(png);
  ASSERT_TRUE(image) << image.error().message;
  EXPECT_EQ(512u, image.value().width);
  EXPECT_EQ(512u, image.value().height);
  // Asserted, not just expected, because pixel() indexes the buffer without a bounds check.
  ASSERT_EQ(512u * 512u * 4u, image.value().rgba.size());
  using Rgba = std::array<std::uint8_t, 4>;
  EXPECT_EQ((Rgba{0, 0, 0, 0}), pixel(image.value(), 0, 0)) << "rounded corners are transparent";
  EXPECT_EQ((Rgba{0x14, 0x20, 0x1C, 0xFF}), pixel(image.value(), 30, 256)) << "the dark square";
  EXPECT_EQ((Rgba{0xCF, 0xE7, 0xE4, 0xFF}), pixel(image.value(), 256, 256)) << "the bar across the middle";
}

struct BadPng {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

class DecodeBadPng : public ::testing::TestWithParam<BadPng> {};

TEST_P(DecodeBadPng, FailsWithTheDecodersReason) {
  auto image = decode_png(GetParam().bytes);
  ASSERT_FALSE(image);
  EXPECT_FALSE(image.error().message.empty());
}

std::vector<std::uint8_t> truncated_icon() {
  auto png = tray_icon_file();
  // The first half keeps the start of the file intact, so unlike "not_a_png" this input begins as
  // a real PNG.
  png.resize(png.size() / 2);
  return png;
}

INSTANTIATE_TEST_SUITE_P(, DecodeBadPng,
                         ::testing::Values(BadPng{"empty", {}}, BadPng{"not_a_png", {'G', 'I', 'F', '8', '9', 'a'}},
                                           BadPng{"cut_in_half", truncated_icon()}),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace casement
