#include "navigation.hpp"

#include "app_constants.hpp"
#include "service_origin.hpp"  // generated
#include "service_urls.hpp"

#include <casement/url/form_urlencoded.hpp>
#include <opener/opener.hpp>

namespace velto {

namespace {

constexpr std::string_view open_external_path = "/__desktop__/open-external";

}  // namespace

std::optional<std::string> desktop_external_opener_target(const casement::url::Url& url) {
  if (strip_locale_prefix(url.path()) != open_external_path) return std::nullopt;
  for (auto& [name, value] : casement::url::parse_form_urlencoded(url.query().value_or(""))) {
    if (name == "url") return std::move(value);
  }
  return std::nullopt;
}

NavigationDecision decide_main_window_navigation(const casement::url::Url& url, std::string_view origin,
                                                 std::string_view host) {
  using Kind = NavigationDecision::Kind;
  const auto& url_host = url.record().host;
  if (!url_host || !is_service_host(*url_host, host)) return {Kind::open_outside, url.href()};
  if (auto target = desktop_external_opener_target(url)) return {Kind::open_outside, std::move(*target)};
  if (is_desktop_app_path(url.path())) return {Kind::allow, {}};
  return {Kind::sign_in, desktop_login_url(origin, url.path())};
}

void open_outside(const casement::AppHandle& app, std::string text) {
  casement::opener::open_url(app, std::move(text));
}

bool handle_main_window_navigation(const casement::AppHandle& app, const casement::url::Url& url) {
  auto decision = decide_main_window_navigation(url, service_origin, service_host());
  switch (decision.kind) {
    case NavigationDecision::Kind::allow:
      return true;
    case NavigationDecision::Kind::open_outside:
      open_outside(app, std::move(decision.target));
      return false;
    case NavigationDecision::Kind::sign_in:
      if (auto window = app.get_window(main_window_label)) {
        // Posted to the window; the new load comes back through this hook.
        if (auto login = casement::url::Url::try_parse(decision.target)) (void)window->navigate(*login);
      }
      return false;
  }
  return false;
}

}  // namespace velto
