/*
 * Turns session cookies into a JSON text and back, and tells whether a cookie's domain belongs to
 * a list of hosts. Reading is all or nothing: one malformed entry or an exceeded limit rejects the
 * whole text. Writing checks no limits, so a list beyond them would not be read back.
 */
#include "kept_cookies.hpp"

#include <casement/safe_file.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace casement::detail {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Only A to Z change, whatever the locale; other bytes pass through as they are.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return out;
}

bool host_matches(std::string_view domain, std::string_view pattern) {
  if (pattern.starts_with("*.")) {
    std::string_view base = pattern.substr(2);
    // "*.example.com" matches "a.b.example.com", but neither "example.com" nor "badexample.com".
    // The length test requires something before the dot and keeps the index in range.
    return domain.size() > base.size() + 1 && domain.ends_with(base) && domain[domain.size() - base.size() - 1] == '.';
  }
  return domain == pattern;
}

bool valid(const KeptCookie& cookie) {
  // The value and the path may be empty. The four sizes are summed, and a sum equal to the limit
  // still passes.
  return !cookie.name.empty() && !cookie.domain.empty() &&
         cookie.name.size() + cookie.value.size() + cookie.domain.size() + cookie.path.size() <= kept_cookie_max_bytes;
}

}  // namespace

bool cookie_of_hosts(std::string_view domain, std::span<const std::string> hosts) {
  // Both sides are lowered because host_matches compares exactly. A domain that is empty or just
  // "." belongs to no host.
  std::string name = lower(domain.starts_with('.') ? domain.substr(1) : domain);
  if (name.empty()) return false;
  return std::any_of(hosts.begin(), hosts.end(), [&](const std::string& host) { return host_matches(name, lower(host)); });
}

std::string encode_kept_cookies(std::span<const KeptCookie> cookies) {
  auto list = nlohmann::json::array();
  for (const auto& cookie : cookies) {
    // These keys must stay the ones decode_kept_cookies looks up, as it refuses an entry that
    // lacks one.
    list.push_back({{"name", cookie.name},
                    {"value", cookie.value},
                    {"domain", cookie.domain},
                    {"path", cookie.path},
                    {"secure", cookie.secure},
                    {"httpOnly", cookie.http_only},
                    {"sameSite", cookie.same_site}});
  }
  // The strings must be valid UTF-8, since dump throws on anything else.
  return nlohmann::json{{"sessionCookies", std::move(list)}}.dump() + "\n";
}

std::optional<std::vector<KeptCookie>> decode_kept_cookies(std::string_view text) {
  // Checked before parsing, so an oversized text costs no parse.
  if (text.size() > kept_cookies_max_file_bytes) return std::nullopt;
  auto parsed = parse_json_text(text);
  if (!parsed) return std::nullopt;
  const auto& json = *parsed;
  if (!json.is_object() || !json.contains("sessionCookies") || !json["sessionCookies"].is_array()) return std::nullopt;
  const auto& list = json["sessionCookies"];
  if (list.size() > kept_cookies_max_count) return std::nullopt;
  std::vector<KeptCookie> cookies;
  for (const auto& item : list) {
    if (!item.is_object()) return std::nullopt;
    KeptCookie cookie;
    // Pairs each key with the field it fills. All are required and must have the right type, while
    // keys not named here are ignored; the text of sameSite is taken without checking it against
    // the known values.
    for (auto [key, field] : {std::pair{"name", &cookie.name}, {"value", &cookie.value}, {"domain", &cookie.domain},
                              {"path", &cookie.path}, {"sameSite", &cookie.same_site}}) {
      auto found = item.find(key);
      if (found == item.end() || !found->is_string()) return std::nullopt;
      *field = found->get<std::string>();
    }
    for (auto [key, flag] : {std::pair{"secure", &cookie.secure}, {"httpOnly", &cookie.http_only}}) {
      auto found = item.find(key);
      if (found == item.end() || !found->is_boolean()) return std::nullopt;
      *flag = found->get<bool>();
    }
    if (!valid(cookie)) return std::nullopt;
    cookies.push_back(std::move(cookie));
  }
  return cookies;
}

}  // namespace casement::detail
