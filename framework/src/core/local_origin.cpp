/*
 * Builds and recognises addresses on the local origin and answers requests for them. serve_local
 * picks a body from the asset table and its media type, while local_response_headers separately
 * turns the configuration into headers, dropping a pair whose name or value is malformed.
 */
#include "local_origin.hpp"

#include <array>
#include <utility>

namespace casement::detail {

bool is_local_url(const url::Url& url) { return url.scheme() == local_scheme && url.hostname() == local_host; }

std::string local_url(std::string_view path) {
  std::string url = std::string(local_scheme) + "://" + std::string(local_host);
  if (path.empty() || path.front() != '/') url += '/';
  url += path;
  return url;
}

namespace {

bool is_token(std::string_view name) {
  constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
  if (name.empty()) return false;
  for (char c : name) {
    bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    if (!alnum && marks.find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool is_field_value(std::string_view value) {
  for (char c : value) {
    // Where char is signed, bytes from 0x80 up would be negative and fail the test below; as
    // unsigned they pass.
    auto byte = static_cast<unsigned char>(c);
    // Refusing CR and LF keeps a value from ending its header line and starting another.
    if ((byte < 0x20 && c != '\t') || byte == 0x7F) return false;
  }
  return true;
}

}  // namespace

Headers local_response_headers(const Config& config, bool for_development) {
  Headers headers;
  auto add = [&](const std::string& name, const std::string& value) {
    if (is_token(name) && is_field_value(value)) headers.emplace_back(name, value);
  };
  for (const auto& [name, value] : config.headers) add(name, value);
  // A development build without its own policy falls back to the ordinary one.
  const auto& policy = for_development && config.dev_csp ? config.dev_csp : config.csp;
  if (policy) add("Content-Security-Policy", *policy);
  return headers;
}

std::string mime_type_for(std::string_view key) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 12> types{{
      {".html", "text/html"},
      {".htm", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".ico", "image/x-icon"},
      {".txt", "text/plain"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
  }};
  // Suffixes are compared with case, so "logo.PNG" gets the octet-stream type.
  for (const auto& [extension, type] : types) {
    if (key.ends_with(extension)) return std::string(type);
  }
  return "application/octet-stream";
}

std::optional<LocalResponse> serve_local(const AssetTable& assets, std::string_view path) {
  // The root has no asset name of its own and goes straight to the fallback.
  if (path != "/" && !path.empty()) {
    if (auto exact = assets.get(path)) return LocalResponse{std::move(*exact), mime_type_for(path)};
  }
  // Every other answer is one of the HTML fallbacks.
  auto page = assets.resolve(path.empty() ? "/" : path);
  // Empty only when the table has no fallback page for the path either.
  if (!page) return std::nullopt;
  return LocalResponse{std::move(*page), "text/html"};
}

}  // namespace casement::detail
