#include <casement/downloads.hpp>
#include <casement/url/host_pattern.hpp>
#include <casement/url/url.hpp>

#include <algorithm>

namespace casement::downloads {

namespace {

// The code point that starts at `text[at]` and its length in bytes; a byte
// that does not start a well-formed UTF-8 sequence gives no code point and
// length 1.
struct Decoded {
  std::optional<char32_t> code_point;
  std::size_t length = 1;
};

Decoded decode_one(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  unsigned char lead = byte(at);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || at + length > text.size()) return {};
  char32_t value = lead & (0xFF >> (length + 1));
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return {};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  bool overlong = (length == 3 && value < 0x800) || (length == 4 && value < 0x10000);
  if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return {};
  return {value, length};
}

bool is_control(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||
         // Marks and overrides that change the direction of text: they can
         // make "exe.pdf" read as a harmless name.
         c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) ||
         c == 0xFEFF;
}

bool is_trimmed_space(char c) { return c == ' ' || c == '\t'; }

// The length of the longest prefix of `text` that is at most `limit` bytes
// and ends on a character boundary (text is well-formed UTF-8).
std::size_t fit(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) return text.size();
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

// Where the extension starts ("." included), or npos. A dot at the start
// begins no extension, and an extension longer than this is part of the stem.
constexpr std::size_t longest_extension = 16;

std::size_t extension_at(std::string_view name) {
  auto dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0 || name.size() - dot > longest_extension) return std::string_view::npos;
  return dot;
}

// `stem` cut so that stem + tail fits max_name_bytes.
std::string fitted(std::string_view stem, std::string_view tail) {
  std::size_t room = tail.size() >= max_name_bytes ? 0 : max_name_bytes - tail.size();
  std::string out(stem.substr(0, fit(stem, room)));
  out += tail;
  return out;
}

std::optional<std::string> web_host(const url::Url& url) {
  if (url.scheme() != "https" && url.scheme() != "http") return std::nullopt;
  return url.hostname();
}

}  // namespace

std::string safe_file_name(std::string_view suggested) {
  std::string cleaned;
  for (std::size_t at = 0; at < suggested.size();) {
    auto decoded = decode_one(suggested, at);
    if (!decoded.code_point) {
      cleaned += '_';
    } else if (*decoded.code_point == '/' || *decoded.code_point == '\\') {
      cleaned += '_';
    } else if (!is_control(*decoded.code_point)) {
      cleaned.append(suggested.substr(at, decoded.length));
    }
    at += decoded.length;
  }
  std::size_t start = 0;
  while (start < cleaned.size() && (cleaned[start] == '.' || is_trimmed_space(cleaned[start]))) ++start;
  std::size_t end = cleaned.size();
  while (end > start && is_trimmed_space(cleaned[end - 1])) --end;
  std::string_view name = std::string_view(cleaned).substr(start, end - start);
  if (name.empty()) return std::string(plain_name);
  if (name.size() <= max_name_bytes) return std::string(name);
  auto dot = extension_at(name);
  if (dot == std::string_view::npos) return fitted(name, "");
  return fitted(name.substr(0, dot), name.substr(dot));
}

std::string numbered_name(std::string_view name, unsigned n) {
  if (n == 0) return std::string(name);
  auto dot = extension_at(name);
  std::string_view stem = dot == std::string_view::npos ? name : name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot);
  return fitted(stem, " (" + std::to_string(n) + ")" + std::string(extension));
}

std::string download_folder(std::string_view xdg_download_folder, std::string_view home) {
  auto without_slash = [](std::string_view path) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    return std::string(path);
  };
  if (xdg_download_folder.starts_with('/')) return without_slash(xdg_download_folder);
  if (!home.starts_with('/')) return {};
  std::string folder = without_slash(home);
  if (folder != "/") folder += '/';
  return folder + "Downloads";
}

bool host_in(std::string_view host, const std::vector<std::string>& hosts) { return url::host_matches(host, hosts); }

bool may_download(std::string_view page_url, std::string_view download_url, const std::vector<std::string>& hosts) {
  auto page = url::Url::try_parse(page_url);
  if (!page) return false;
  auto page_host = web_host(*page);
  if (!page_host || !host_in(*page_host, hosts)) return false;

  auto target = url::Url::try_parse(download_url);
  if (!target) return false;
  if (target->scheme() == "data") return true;
  if (target->scheme() == "blob") {
    // A blob URL carries the origin of the document that made it.
    auto maker = url::Url::try_parse(target->path());
    if (!maker) return false;
    auto maker_host = web_host(*maker);
    return maker_host && host_in(*maker_host, hosts);
  }
  auto host = web_host(*target);
  return host && host_in(*host, hosts);
}

std::optional<double> combined_progress(const std::vector<Transfer>& transfers) {
  std::uint64_t received = 0;
  std::uint64_t expected = 0;
  for (const auto& transfer : transfers) {
    if (transfer.expected == 0) continue;
    received += std::min(transfer.received, transfer.expected);
    expected += transfer.expected;
  }
  if (expected == 0) return std::nullopt;
  return static_cast<double>(received) / static_cast<double>(expected);
}

}  // namespace casement::downloads
