#include <casement/url/system_handoff.hpp>

#include <array>
#include <string>

namespace casement::url {

namespace {

constexpr std::array<std::string_view, 4> system_schemes{"http", "https", "mailto", "tel"};

}  // namespace

bool may_hand_to_system(const Url& url) {
  for (auto scheme : system_schemes) {
    if (url.scheme() == scheme) return true;
  }
  return false;
}

casement::Result<Url> url_for_system(std::string_view text) {
  auto parsed = Url::try_parse(text);
  if (!parsed) return casement::Error{"the URL is not valid"};
  if (!may_hand_to_system(*parsed)) {
    return casement::Error{"the scheme \"" + parsed->scheme() +
                           "\" is not opened outside; only http, https, mailto and tel are"};
  }
  return std::move(*parsed);
}

}  // namespace casement::url
