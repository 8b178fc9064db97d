/*
 * Holds the compiled-in files as Brotli streams and unpacks one each time it is asked for; no
 * unpacked copy is kept. The constructor sorts the table by key and removes duplicates, and get
 * depends on that order for its binary search. resolve maps a page path to a key by trying several
 * candidates through get.
 */
#include <casement/assets.hpp>

#include <brotli/decode.h>

#include <algorithm>
#include <memory>

namespace casement {
namespace {

// Decompresses a whole Brotli stream; nothing when the stream is damaged or cut short.
std::optional<std::string> decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return std::nullopt;

  std::string out;
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  // The whole input is offered at once, and the decoder advances next_in and available_in itself.
  // Each round yields at most 16384 bytes, so 40000 bytes take three rounds, the last with 7232.
  while (true) {
    std::uint8_t buffer[16384];
    std::size_t available_out = sizeof buffer;
    std::uint8_t* next_out = buffer;
    BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    // The bytes are kept before the result is looked at, since the final round returns success
    // together with the last piece of output.
    out.append(reinterpret_cast<const char*>(buffer), sizeof buffer - available_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) return out;
    // Needing more input is a failure too, because there is none left to give: the stream was cut
    // short.
    if (result != BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) return std::nullopt;
  }
}

}  // namespace

AssetTable::AssetTable(std::vector<Asset> assets, std::vector<std::string> global_hashes)
    : assets_(std::move(assets)), global_hashes_(std::move(global_hashes)) {
  auto by_key = [](const Asset& a, const Asset& b) { return a.key < b.key; };
  // The sort must be stable: it keeps equal keys in the order given, and unique then keeps the
  // first of each group.
  std::stable_sort(assets_.begin(), assets_.end(), by_key);
  // With a key given twice the first one wins.
  auto same_key = [](const Asset& a, const Asset& b) { return a.key == b.key; };
  assets_.erase(std::unique(assets_.begin(), assets_.end(), same_key), assets_.end());
}

std::optional<std::string> AssetTable::get(std::string_view key) const {
  auto it = std::lower_bound(assets_.begin(), assets_.end(), key,
                             [](const Asset& asset, std::string_view k) { return asset.key < k; });
  // lower_bound gives the first key not less than the one sought, which may be a different key, so
  // equality is checked as well.
  if (it == assets_.end() || it->key != key) return std::nullopt;
  return decompress(it->brotli);
}

// For "/about" the order is "/about", "/about.html", "/about/index.html" and last "/index.html".
// An unknown path therefore gets the start page, and the result is empty only when that cannot be
// read either.
std::optional<std::string> AssetTable::resolve(std::string_view path) const {
  const std::string index = "/index.html";
  if (path == "/") return get(index);
  if (auto content = get(path)) return content;
  std::string p(path);
  if (auto content = get(p + ".html")) return content;
  if (auto content = get(p + "/index.html")) return content;
  return get(index);
}

}  // namespace casement
