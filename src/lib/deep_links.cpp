/*
 * Offers each batch of URLs to both handlers, which skip links that are not theirs.
 */
#include "deep_links.hpp"

#include "auth_deep_link.hpp"
#include "mail_links.hpp"

#include <deep-link/deep_link.hpp>

namespace velto {

void connect_deep_links(casement::AppHandle& app) {
  casement::deep_link::on_open_url(app, [app](std::vector<casement::url::Url> urls) {
    handle_mail_links(app, urls);
    // Moves the list, so it must come after the mail handler.
    handle_auth_deep_link(app, std::move(urls));
  });
  auto current = casement::deep_link::get_current(app);
  // The lookup can fail, or succeed with no links.
  if (current && current.value()) {
    handle_mail_links(app, *current.value());
    handle_auth_deep_link(app, std::move(*current.value()));
  }
}

}  // namespace velto
