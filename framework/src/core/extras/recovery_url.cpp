/*
 * Carries a return address through a local page's query: one function encodes it, the other checks
 * that a URL is that page and decodes it.
 */
#include "recovery_url.hpp"

#include <casement/url/form_urlencoded.hpp>
#include <casement/url/url.hpp>

#include <cctype>

namespace casement::detail {

namespace {

// Every byte but ASCII letters, digits and "-._~" as "%XX".
std::string encode_component(std::string_view text) {
  static constexpr char hex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned: a negative char is outside what isalnum accepts and would
  // index before the start of `hex`.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string recovery_page_url(std::string_view local_page_url, std::string_view back_to) {
  return std::string(local_page_url) + "?url=" + encode_component(back_to);
}

std::optional<std::string> recovery_target(std::string_view page_url, std::string_view local_page_url) {
  auto page = url::Url::try_parse(page_url);
  auto local = url::Url::try_parse(local_page_url);
  // The query takes no part in the comparison, since it carries the address and differs from page
  // to page.
  if (!page || !local || page->scheme() != local->scheme() || page->hostname() != local->hostname() ||
      page->pathname() != local->pathname()) {
    return std::nullopt;
  }
  for (auto& [name, value] : url::parse_form_urlencoded(page->query().value_or(""))) {
    if (name != "url") continue;
    auto target = url::Url::try_parse(value);
    if (target && (target->scheme() == "https" || target->scheme() == "http")) return target->href();
    // The first "url" decides: when it is unusable, a later one is not tried.
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace casement::detail
