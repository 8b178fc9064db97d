#pragma once
// The compiled-in local assets: files of the front-end folder, stored
// Brotli-compressed and decompressed on every read.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace casement {

struct Asset {
  std::string_view key;                  // path below the front-end folder, with a leading "/"
  std::span<const std::uint8_t> brotli;  // compressed content
};

class AssetTable {
 public:
  AssetTable() = default;
  AssetTable(std::vector<Asset> assets, std::vector<std::string> global_hashes = {});

  // The decompressed content of the asset with exactly this key, if any.
  std::optional<std::string> get(std::string_view key) const;

  // What the local origin serves for a request path: "/" is the index page;
  // a path that names no asset tries path + ".html", path + "/index.html",
  // then the index page.
  std::optional<std::string> resolve(std::string_view path) const;

  std::span<const Asset> assets() const { return assets_; }
  std::span<const std::string> global_csp_hashes() const { return global_hashes_; }

 private:
  std::vector<Asset> assets_;  // sorted by key
  std::vector<std::string> global_hashes_;
};

}  // namespace casement
