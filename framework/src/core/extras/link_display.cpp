#include "link_display.hpp"
#include "ascii_text.hpp"

#include <casement/url/url.hpp>

#include <algorithm>
#include <cctype>

namespace casement::detail {

namespace {

std::string_view trimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string without_www(std::string host) {
  if (host.starts_with("www.")) host.erase(0, 4);
  return host;
}

// The host a link's text names when it reads as an address: a URL with a
// host ("https://bank.example/login"), or a domain with or without a path
// ("bank.example", "www.bank.example/login"). Text with spaces, or a word
// without a dot, names none.
std::optional<std::string> host_named_by(std::string_view label) {
  auto text = trimmed(label);
  if (text.empty() || text.find_first_of(" \t\r\n") != std::string_view::npos) return std::nullopt;
  auto as_url = url::Url::try_parse(text);
  if (as_url && as_url->has_host() && (as_url->scheme() == "http" || as_url->scheme() == "https")) {
    return as_url->hostname();
  }
  if (text.find("://") != std::string_view::npos || text.find('@') != std::string_view::npos) return std::nullopt;
  auto host_end = text.find_first_of("/?#");
  auto host = text.substr(0, host_end);
  if (host.find('.') == std::string_view::npos || host.ends_with('.')) return std::nullopt;
  auto guessed = url::Url::try_parse("https://" + std::string(text));
  if (!guessed || !guessed->has_host()) return std::nullopt;
  return guessed->hostname();
}

// `text` in at most `width` characters, its middle replaced by the cut mark.
std::string cut_middle(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  if (width == 0) return {};
  if (width == 1) return std::string(cut_mark);
  std::size_t keep = width - 1;
  std::size_t head = (keep + 1) / 2;
  return text.substr(0, head) + std::string(cut_mark) + text.substr(text.size() - (keep - head));
}

}  // namespace

std::optional<LinkDisplay> describe_link(std::string_view href, std::string_view label) {
  auto link = url::Url::try_parse(href);
  if (!link) return std::nullopt;
  LinkDisplay display;
  std::string text = link->href();
  const auto& host = link->record().host;
  if (!host || host->empty()) {
    display.after_host = text;
    return display;
  }
  // The serialised URL holds the host right after "scheme://" and the user
  // name and password, whose own "@" are percent-encoded: a user name that
  // looks like a host is never taken for it.
  std::size_t at = link->scheme().size() + 3;
  const auto& record = link->record();
  if (!record.username.empty() || !record.password.empty()) at = text.find('@', at) + 1;
  if (at == 0 || text.compare(at, host->size(), *host) != 0) {
    display.after_host = text;
    return display;
  }
  display.before_host = text.substr(0, at);
  display.host = *host;
  display.after_host = text.substr(at + host->size());
  if (auto named = host_named_by(label)) {
    display.leads_elsewhere = without_www(ascii_lower(*named)) != without_www(ascii_lower(link->hostname()));
  }
  return display;
}

LinkDisplay fit_link(LinkDisplay display, std::size_t width) {
  std::size_t total = display.before_host.size() + display.host.size() + display.after_host.size();
  if (total <= width) return display;
  std::size_t room = width > display.host.size() ? width - display.host.size() : 0;
  // The part before the host ("https://") is short: it stays while it fits.
  std::size_t before = std::min(display.before_host.size(), room);
  std::size_t after = room - before;
  if (after == 0 && !display.after_host.empty() && room > 0) {
    after = std::min<std::size_t>(1, room);
    before = room - after;
  }
  display.after_host = cut_middle(display.after_host, after);
  display.before_host = cut_middle(display.before_host, before);
  return display;
}

}  // namespace casement::detail
