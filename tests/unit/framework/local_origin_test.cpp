/*
 * Checks how local pages are answered from a table of Brotli-compressed assets, and which headers
 * go with them. The fixture compresses three small files and serve_local must return their plain
 * text and type for a given path. The header test needs no assets: it fills a Config step by step
 * and compares the resulting list, order included.
 */
#include "../../../framework/src/core/local_origin.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> compress(const std::string& text) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 16);
  // Goes in as the room available and comes back as the bytes written, so the buffer has to be cut
  // to it afterwards.
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

struct LocalCase {
  const char* name;
  const char* path;
  const char* body;
  const char* mime_type;
};

class LocalOrigin : public testing::TestWithParam<LocalCase> {
 protected:
  // The compressed bytes are static and made once, while the table below is built anew for every
  // case, since GoogleTest creates a fixture object per test.
  static inline const std::vector<std::uint8_t> index = compress("<index>");
  static inline const std::vector<std::uint8_t> script = compress("let a;");
  static inline const std::vector<std::uint8_t> about = compress("<about>");
  casement::AssetTable assets{{{"/index.html", index}, {"/app.js", script}, {"/about.html", about}}};
};

TEST_P(LocalOrigin, AnswersEveryPath) {
  auto response = casement::detail::serve_local(assets, GetParam().path);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->body, GetParam().body);
  EXPECT_EQ(response->mime_type, GetParam().mime_type);
}

// A path is tried as it stands, then with ".html" added, so "/about" finds /about.html; otherwise
// the index answers. The type follows the asset served and not the path asked for: "/missing.js"
// gets the index as text/html.
INSTANTIATE_TEST_SUITE_P(Paths, LocalOrigin,
                         testing::Values(LocalCase{"root", "/", "<index>", "text/html"},
                                         LocalCase{"empty", "", "<index>", "text/html"},
                                         LocalCase{"index", "/index.html", "<index>", "text/html"},
                                         LocalCase{"script", "/app.js", "let a;", "text/javascript"},
                                         LocalCase{"html_suffix", "/about", "<about>", "text/html"},
                                         LocalCase{"unknown", "/anything", "<index>", "text/html"},
                                         LocalCase{"missing_script", "/missing.js", "<index>", "text/html"}),
                         [](const auto& row) { return std::string(row.param.name); });

TEST(LocalOriginHeaders, TheManifestsHeadersThenItsPolicy) {
  using Headers = casement::detail::Headers;
  casement::Config config;
  EXPECT_EQ(casement::detail::local_response_headers(config, false), Headers{});

  // Only the first pair is usable. A header name can't be empty or contain a space, and a line
  // break in a value would begin a second header, here Set-Cookie, so these three are dropped and
  // the rest is still sent.
  config.headers = {{"X-Frame-Options", "DENY"}, {"Bad Name", "x"}, {"X-Split", "a\r\nSet-Cookie: s=1"}, {"", "x"}};
  config.csp = "default-src 'self'";
  EXPECT_EQ(casement::detail::local_response_headers(config, false),
            (Headers{{"X-Frame-Options", "DENY"}, {"Content-Security-Policy", "default-src 'self'"}}));
  // Development builds take the development policy where there is one.
  EXPECT_EQ(casement::detail::local_response_headers(config, true).back().second, "default-src 'self'");
  config.dev_csp = "default-src *";
  EXPECT_EQ(casement::detail::local_response_headers(config, true).back().second, "default-src *");
  // Setting a development policy must leave the answer for other builds unchanged. The policy
  // comes after the manifest's headers, so back() finds it.
  EXPECT_EQ(casement::detail::local_response_headers(config, false).back().second, "default-src 'self'");
}

}  // namespace
