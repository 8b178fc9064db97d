#include "deep_link.hpp"

#include "../named_plugin.hpp"

namespace casement::deep_link {

std::unique_ptr<Plugin> init() { return std::make_unique<plugins::NamedPlugin>("deep-link"); }

}  // namespace casement::deep_link

namespace casement::deep_link {

// Placeholders until the back end's link hand-over lands.
void on_open_url(const AppHandle&, OpenUrlHandler) {}

Result<std::optional<std::vector<url::Url>>> get_current(const AppHandle&) {
  return std::optional<std::vector<url::Url>>{};
}

}  // namespace casement::deep_link
