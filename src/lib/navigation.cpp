/*
 * Sorts the URLs that the main window and new-window requests ask for, then acts on the verdict.
 * The decide functions only compute a kind and a target; the handle functions call them with the
 * build's host, and for the main window its origin, and do the opening or loading. Every target
 * bound for the system passes url_for_system, both when the decision is made and again in
 * open_outside.
 */
#include "navigation.hpp"

#include "app_constants.hpp"
#include "service_origin.hpp"  // generated
#include "service_urls.hpp"

#include <casement/url/form_urlencoded.hpp>
#include <casement/url/host_pattern.hpp>
#include <casement/url/system_handoff.hpp>
#include <opener/opener.hpp>

namespace velto {

namespace {

using Kind = NavigationDecision::Kind;

constexpr std::string_view open_external_path = "/__desktop__/open-external";

// A URL without a host is never on the service, so the callers treat it as an outside address.
bool on_service(const casement::url::Url& url, std::string_view host) {
  const auto& url_host = url.record().host;
  return url_host && casement::url::is_host_or_subdomain(*url_host, host);
}

// Opened outside when the system may be handed it, else refused.
NavigationDecision outside(std::string_view text) {
  auto target = casement::url::url_for_system(text);
  if (!target) return {Kind::refuse, {}};
  return {Kind::open_outside, std::move(target).value()};
}

// The same address over https: the scheme changes; host, port, path, query
// and fragment stay.
std::string over_https(const casement::url::Url& url) {
  auto record = url.record();
  record.scheme = "https";
  // An explicit 443 is already the default for https, so it is dropped: http on port 443 becomes
  // an https address with no port, while a port such as 8080 stays.
  if (record.port == 443) record.port.reset();
  return casement::url::Url(std::move(record)).href();
}

}  // namespace

std::optional<std::string> desktop_external_opener_target(const casement::url::Url& url) {
  if (strip_locale_prefix(url.path()) != open_external_path) return std::nullopt;
  for (auto& [name, value] : casement::url::parse_form_urlencoded(url.query().value_or(""))) {
    // The first match wins and later duplicates are ignored. A "url" with an empty value still
    // counts as a target.
    if (name == "url") return std::move(value);
  }
  return std::nullopt;
}

NavigationDecision decide_main_window_navigation(const casement::url::Url& url, std::string_view origin,
                                                 std::string_view host) {
  // The host is tested first, so the scheme and path rules below apply to service addresses only.
  if (!on_service(url, host)) return outside(url.href());
  if (url.scheme() == "http") return {Kind::load_instead, over_https(url)};
  if (url.scheme() != "https") return {Kind::refuse, {}};
  // Must come before the path test: "/__desktop__/" is also an application prefix, so the opener
  // path would otherwise load in the window. Without a "url" value it does fall through and is
  // allowed.
  if (auto target = desktop_external_opener_target(url)) return outside(*target);
  if (is_desktop_app_path(url.path())) return {Kind::allow, {}};
  // For "/de/pricing" the target ends in "/de/login", which is_desktop_app_path accepts, so the
  // redirect does not repeat itself.
  return {Kind::sign_in, desktop_login_url(origin, url.path())};
}

NavigationDecision decide_new_window_request(const casement::url::Url& url, std::string_view host) {
  if (on_service(url, host)) {
    if (auto target = desktop_external_opener_target(url)) return outside(*target);
  }
  return outside(url.href());
}

casement::Result<void> open_outside(const casement::AppHandle& app, std::string_view text,
                                    casement::opener::OpenDone done) {
  auto target = casement::url::url_for_system(text);
  // On a refusal `done` is never called; the returned error is the only answer.
  if (!target) return target.error();
  casement::opener::open_url(app, std::move(target).value(), std::move(done));
  return {};
}

bool handle_main_window_navigation(const casement::AppHandle& app, const casement::url::Url& url) {
  auto decision = decide_main_window_navigation(url, service_origin, service_host());
  switch (decision.kind) {
    case Kind::allow:
      return true;
    case Kind::open_outside:
      (void)open_outside(app, decision.target);
      return false;
    case Kind::sign_in:
    case Kind::load_instead:
      // With no main window, or a target that does not parse, nothing is loaded, and the original
      // navigation is still cancelled.
      if (auto window = app.get_window(main_window_label)) {
        // Posted to the window; the new load comes back through this hook.
        if (auto target = casement::url::Url::try_parse(decision.target)) (void)window->navigate(*target);
      }
      return false;
    case Kind::refuse:
      return false;
  }
  return false;
}

void handle_new_window_request(const casement::AppHandle& app, const casement::url::Url& url) {
  auto decision = decide_new_window_request(url, service_host());
  if (decision.kind == Kind::open_outside) (void)open_outside(app, decision.target);
}

}  // namespace velto
