/*
 * Checks the table of Brotli-compressed assets: exact lookup with get, and lookup with page
 * fallbacks through resolve. The Assets helper compresses plain texts and builds a table over
 * them, and most cases of resolve share one small site. Damaged content and a missing index page
 * get tables of their own.
 */
#include "brotli_helper.hpp"

#include <casement/assets.hpp>

#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <string>

namespace {

using casement::Asset;
using casement::AssetTable;

// Keeps the compressed bytes alive for the table's spans.
class Assets {
 public:
  explicit Assets(std::map<std::string, std::string> files) {
    // All files are compressed before the table is built, because the table refers to these bytes
    // and they must stay where they are.
    for (const auto& [key, content] : files) compressed_.emplace(key, brotli(content));
    // Handed over in reverse order: the table must sort its keys itself.
    std::vector<Asset> assets;
    for (auto it = compressed_.rbegin(); it != compressed_.rend(); ++it) assets.push_back({it->first, it->second});
    table_ = AssetTable(std::move(assets));
  }
  const AssetTable& table() const { return table_; }

 private:
  // Declared before table_, so it is destroyed after it and the spans do not outlive their bytes.
  std::map<std::string, std::vector<std::uint8_t>> compressed_;
  AssetTable table_;
};

// Built on first use and then shared by the tests, which only read it.
const Assets& site() {
  static const Assets assets({{"/index.html", "INDEX"},
                              {"/about.html", "ABOUT"},
                              {"/docs/index.html", "DOCS"},
                              {"/app.js", "JS"}});
  return assets;
}

struct Lookup {
  const char* name;
  const char* path;
  const char* served;
};

// Names the row in test output instead of dumping its bytes.
void PrintTo(const Lookup& row, std::ostream* out) { *out << row.name; }

class AssetResolve : public testing::TestWithParam<Lookup> {};

TEST_P(AssetResolve, ServesTheFallbackInOrder) {
  auto content = site().table().resolve(GetParam().path);
  ASSERT_TRUE(content.has_value());
  EXPECT_EQ(*content, GetParam().served);
}

// An exact key is served as it is. Otherwise "/about" finds "/about.html", "/docs" finds
// "/docs/index.html", and whatever is left gets the root "/index.html". That holds for
// "/missing.js" too, so a missing script yields the page instead of an absence.
INSTANTIATE_TEST_SUITE_P(Table, AssetResolve,
                         testing::Values(Lookup{"root", "/", "INDEX"},
                                         Lookup{"exact_index", "/index.html", "INDEX"},
                                         Lookup{"exact_asset", "/app.js", "JS"},
                                         Lookup{"html_suffix", "/about", "ABOUT"},
                                         Lookup{"folder_index", "/docs", "DOCS"},
                                         Lookup{"missing_script", "/missing.js", "INDEX"},
                                         Lookup{"missing_page", "/anything", "INDEX"},
                                         Lookup{"missing_nested", "/docs/missing", "INDEX"}),
                         [](const auto& row) { return std::string(row.param.name); });

// get has no fallback, and the leading slash is part of the key.
TEST(AssetTable, GetTakesOnlyExactKeys) {
  EXPECT_EQ(site().table().get("/about.html"), "ABOUT");
  EXPECT_FALSE(site().table().get("/about").has_value());
  EXPECT_FALSE(site().table().get("about.html").has_value());
}

TEST(AssetTable, DecompressesContentLargerThanOneBuffer) {
  std::string big;
  // Gives nearly 98,000 bytes of scattered numbers, so the content does not shrink to almost
  // nothing as a repeated text would.
  for (int i = 0; i < 20000; ++i) big += std::to_string(i * 7919 % 10007) + ",";
  Assets assets(std::map<std::string, std::string>{{"/big.txt", big}});
  EXPECT_EQ(assets.table().get("/big.txt"), big);
}

// A stream that breaks off must not yield the part decoded so far; both cases read like a missing
// key.
TEST(AssetTable, DamagedOrTruncatedContentReadsAsAbsent) {
  std::vector<std::uint8_t> garbage = {0xff, 0xff, 0xff, 0xff, 0x00, 0x13};
  std::vector<std::uint8_t> truncated = brotli(std::string(5000, 'x') + "tail");
  truncated.resize(truncated.size() / 2);
  AssetTable table({{"/garbage", garbage}, {"/truncated", truncated}});
  EXPECT_FALSE(table.get("/garbage").has_value());
  EXPECT_FALSE(table.get("/truncated").has_value());
}

// The last fallback is the index page itself, so without it only exact keys resolve.
TEST(AssetTable, WithoutAnIndexPageNothingResolves) {
  Assets assets(std::map<std::string, std::string>{{"/app.js", "JS"}});
  EXPECT_FALSE(assets.table().resolve("/").has_value());
  EXPECT_FALSE(assets.table().resolve("/other").has_value());
  EXPECT_EQ(assets.table().resolve("/app.js"), "JS");
}

}  // namespace
