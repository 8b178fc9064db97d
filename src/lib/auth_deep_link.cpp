/*
 * Turns sign-in links into navigations of the main window. sign_in_link_target does the matching
 * without touching the application, and handle_auth_deep_link applies it to each URL.
 */
#include "auth_deep_link.hpp"

#include "app_constants.hpp"
#include "main_window.hpp"
#include "service_origin.hpp"  // generated
#include "service_urls.hpp"

#include <casement/url/form_urlencoded.hpp>
#include <deep-link/deep_link.hpp>

namespace velto {

namespace {

constexpr std::string_view sign_in_host = "auth";

}  // namespace

std::optional<std::string> sign_in_link_target(const casement::url::Url& link, std::string_view scheme,
                                               std::string_view origin) {
  // An empty scheme matches nothing.
  if (scheme.empty() || link.scheme() != scheme) return std::nullopt;
  const auto& host = link.record().host;
  if (!host || *host != sign_in_host) return std::nullopt;
  // The first code parameter wins: "code=a&code=b" yields a. A link without a query has no
  // parameters and gives nothing.
  for (const auto& [name, value] : casement::url::parse_form_urlencoded(link.query().value_or(""))) {
    if (name == "code") return sign_in_completion_url(origin, value);
  }
  return std::nullopt;
}

void handle_auth_deep_link(const casement::AppHandle& app, std::vector<casement::url::Url> urls) {
  auto schemes = casement::deep_link::desktop_schemes(app);
  if (schemes.empty()) return;
  for (const auto& link : urls) {
    auto target = sign_in_link_target(link, schemes.front(), service_origin);
    if (!target) continue;
    auto window = app.get_window(main_window_label);
    if (!window) continue;
    if (auto completion = casement::url::Url::try_parse(*target)) (void)window->navigate(*completion);
    // Runs even when the target did not parse or navigation failed.
    focus_main_window(app);
  }
}

}  // namespace velto
