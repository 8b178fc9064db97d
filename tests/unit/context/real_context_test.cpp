// The context generated from the real manifest folder, as the program gets it.

#include "real_manifest/generated_context.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using testing::ElementsAre;
using testing::IsSupersetOf;

// Built on the first call and shared by every test in the process, so tests must treat it as
// read-only. If generation fails, the failure is recorded in whichever test asked first, and later
// tests see an empty Context whose checks then fail on their own.
const casement::Context& context() {
  static const casement::Context built = [] {
    auto result = real_manifest::generate_context();
    if (!result) ADD_FAILURE() << result.error().message;
    return result ? std::move(result).value() : casement::Context{};
  }();
  return built;
}

// The format is the one the PNG itself has, while the pixels are converted to RGBA whatever that
// was. Empty pixels mean that decoding failed.
struct Decoded {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  png_uint_32 format = 0;
  std::vector<std::uint8_t> rgba;
};

// Uses libpng's two-step simplified reading: the first call reads the header, the second the
// pixels in the requested format. Data without a readable header gives zero sizes and no pixels.
Decoded decode(const void* png, std::size_t size) {
  png_image image{};
  // libpng checks this field and refuses the image when it is not set.
  image.version = PNG_IMAGE_VERSION;
  Decoded decoded;
  if (!png_image_begin_read_from_memory(&image, png, size)) return decoded;
  decoded.width = image.width;
  decoded.height = image.height;
  // Has to be saved before the next line overwrites it with the output format; the tray icon test
  // relies on the original value.
  decoded.format = image.format;
  image.format = PNG_FORMAT_RGBA;
  // The size macro depends on the format set just above. For a 32 by 32 image in RGBA it gives 32
  // * 32 * 4 = 4096 bytes.
  decoded.rgba.resize(PNG_IMAGE_SIZE(image));
  // A row stride of 0 asks for tightly packed rows, which matches the buffer size. Pixels from a
  // read that failed partway are dropped.
  if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) decoded.rgba.clear();
  return decoded;
}

TEST(RealContext, Identity) {
  const casement::Config& config = context().config;
  EXPECT_EQ(config.product_name, "Velto Desktop");
  EXPECT_EQ(config.version.to_string(), PRODUCT_VERSION);
  EXPECT_EQ(config.identifier, "com.velto.desktop");
  EXPECT_EQ(config.frontend_dist, "../dist");

  const casement::PackageInfo& package = context().package_info;
  EXPECT_EQ(package.name, "Velto Desktop");
  EXPECT_EQ(package.version.to_string(), PRODUCT_VERSION);
  EXPECT_EQ(package.authors, "Velto") << "the manifest's fallback for PACKAGE_AUTHORS";
  EXPECT_EQ(package.description, "Velto Desktop \xE2\x80\x94 native mail client shell");
  EXPECT_EQ(package.package_name, "velto-desktop");
}

TEST(RealContext, ApplicationAndSecuritySettings) {
  const casement::Config& config = context().config;
  EXPECT_TRUE(config.windows.empty());
  EXPECT_TRUE(config.with_global_page_api);
  EXPECT_FALSE(config.csp.has_value());
  EXPECT_FALSE(config.dev_csp.has_value());
  EXPECT_THAT(config.capability_refs, ElementsAre("default"));
  EXPECT_TRUE(config.headers.empty());
  EXPECT_THAT(config.bundle_icons, ElementsAre("icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                                               "icons/icon.png", "icons/icon.icns", "icons/icon.ico"));
  // Must hold before the lookup below, because at() throws when the key is absent.
  ASSERT_EQ(config.plugins.size(), 1u);
  EXPECT_EQ(config.plugins.at("deep-link"), (nlohmann::json{{"desktop", {{"schemes", {"velto"}}}}}));
}

TEST(RealContext, TheDefaultCapabilityWithTheServiceHostPutIn) {
  ASSERT_EQ(context().capabilities.size(), 1u);
  const casement::Capability& capability = context().capabilities[0];
  const std::string host = SERVICE_HOST;
  EXPECT_EQ(capability.identifier, "default");
  EXPECT_THAT(capability.windows, ElementsAre("main"));
  EXPECT_TRUE(capability.webviews.empty());
  EXPECT_TRUE(capability.local);
  EXPECT_THAT(capability.remote_urls, ElementsAre("https://" + host + "/**", "https://*." + host + "/**",
                                                  "http://localhost:3000/**", "http://127.0.0.1:3000/**"));
  // Only a lower bound: further permissions may be added without breaking this test, unlike the
  // URL list above, which must match in number and order.
  EXPECT_THAT(capability.permissions,
              IsSupersetOf({"core:default", "core:window:allow-close", "core:window:allow-hide",
                            "core:window:allow-show", "core:window:allow-set-focus", "core:window:allow-unminimize",
                            "deep-link:default", "notification:default", "opener:default", "process:default",
                            "shell:default", "store:default"}));
}

TEST(RealContext, EveryOtherLocalPathServesTheIndexPage) {
  const std::string page =
      "<!doctype html>\n"
      "<html lang=\"en\">\n"
      "  <head>\n"
      "    <meta charset=\"UTF-8\" />\n"
      "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\n"
      "    <title>Velto Desktop</title>\n"
      "  </head>\n"
      "  <body>\n"
      "  </body>\n"
      "</html>\n";
  std::vector<std::string_view> keys;
  for (const auto& asset : context().assets.assets()) keys.push_back(asset.key);
  EXPECT_THAT(keys, ElementsAre("/index.html", "/page-stopped.html", "/unreachable.html"));
  // Of these four paths only "/index.html" is an asset key; the other three, even the one with a
  // script's extension, must fall back to the same page.
  for (const char* path : {"/", "/index.html", "/anything", "/missing.js"}) {
    EXPECT_EQ(context().assets.resolve(path), page) << path;
  }
  EXPECT_TRUE(context().assets.global_csp_hashes().empty());
}

TEST(RealContext, DefaultWindowIconIsTheFirstBundleIconAsRawRgba) {
  const casement::RgbaImage& icon = context().default_window_icon;
  EXPECT_EQ(icon.width, 32u);
  EXPECT_EQ(icon.height, 32u);
  // Stops the test on a wrong size, since the fixed indexes below would otherwise read out of
  // range.
  ASSERT_EQ(icon.rgba.size(), 4096u);

  std::ifstream in(std::filesystem::path(REAL_MANIFEST_DIR) / "icons/32x32.png", std::ios::binary);
  std::vector<char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Decoded file = decode(png.data(), png.size());
  // Comparing with both end iterators also checks the lengths, so a file that failed to decode
  // counts as different.
  EXPECT_TRUE(std::equal(icon.rgba.begin(), icon.rgba.end(), file.rgba.begin(), file.rgba.end()));
  EXPECT_EQ(icon.rgba[3], 0) << "the top-left corner is transparent";
  // Pixel at row 16, column 16: (16 * 32 + 16) * 4 + 3 = 2115, where the final 3 selects the alpha
  // byte.
  EXPECT_EQ(icon.rgba[(16 * 32 + 16) * 4 + 3], 255) << "the middle is opaque";
}

TEST(RealContext, TrayIconDecodesTo512By512Rgba) {
  std::span<const std::uint8_t> tray = context().tray_icon_png;
  Decoded image = decode(tray.data(), tray.size());
  EXPECT_EQ(image.width, 512u);
  EXPECT_EQ(image.height, 512u);
  // Checks the PNG's stored format, not the converted one, so a tray icon without an alpha channel
  // fails here.
  EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGBA));
  EXPECT_EQ(image.rgba.size(), 512u * 512u * 4u);
}

}  // namespace
