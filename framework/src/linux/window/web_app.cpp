/*
 * Serves the calls a web app's page makes to the desktop: keeping protocol handlers and showing a
 * badge. Messages come through the hooks into receive(), which drops those from other origins and
 * passes the rest to keep_handler() or show_badge(). Handlers live in a settings file that is read
 * again for each use, and open_with_page_handler() looks there when a link arrives. The badge has
 * two sources, the page's call and a count in its title; badge_from_api_ lets the call win until
 * another document is committed or the web process ends.
 */
#include "window/web_app.hpp"

#include "core/extras/protocol_handlers.hpp"
#include "desktop/app_badge.hpp"
#include "window/window_settings_file.hpp"

#include <casement/url/url.hpp>

#include <nlohmann/json.hpp>

#include <cstdio>

namespace casement::linux_backend {

namespace {

std::string scheme_of(const std::string& link) {
  auto parsed = url::Url::try_parse(link);
  return parsed ? parsed->scheme() : std::string();
}

}  // namespace

std::unique_ptr<WebAppHost> WebAppHost::attach(GtkApplication* application, GtkWindow* window, WebKitWebView* view,
                                               const detail::WindowSpec& spec,
                                               std::function<void(const std::string&)> load) {
  std::unique_ptr<WebAppHost> host(new WebAppHost());
  host->window_ = window;
  host->view_ = view;
  // The caller must have set the web app settings; the optional is read without a check.
  host->settings_ = *spec.extras.web_app;
  host->title_ = spec.title;
  host->load_ = std::move(load);
  const char* id = g_application_get_application_id(G_APPLICATION(application));
  // Without an application id the settings path stays empty: registrations are then dropped and
  // links find no handler.
  if (id) {
    host->settings_path_ = window_settings_path(id);
    host->desktop_id_ = std::string(id) + ".desktop";
  }
  host->hooks_ = WebAppHooks::attach(webkit_web_view_get_user_content_manager(view), host->settings_,
                                     [self = host.get()](WebAppMessage message) { self->receive(message); });
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), host.get());
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(on_process_ended), host.get());
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), host.get());
  return host;
}

WebAppHost::~WebAppHost() {
  g_signal_handlers_disconnect_by_data(view_, this);
  // The hooks' callback holds this object as a raw pointer, so they go first, while the other
  // members still exist.
  hooks_.reset();
}

// Who may call: documents of the window's one origin, as the relay's world
// read it from the engine; a badge only from the top document. Anything
// else, and anything the page's own checks should have stopped, is dropped.
void WebAppHost::receive(const WebAppMessage& message) {
  if (message.origin != settings_.origin) return;
  // With exceptions off, bad JSON gives a discarded value, which fails the is_object() test like a
  // wrong type would.
  auto call = nlohmann::json::parse(message.call, nullptr, false);
  if (!call.is_object() || !call.contains("call") || !call["call"].is_string()) return;
  auto kind = call["call"].get<std::string>();
  if (kind == "register" || kind == "unregister") {
    if (!call.contains("scheme") || !call["scheme"].is_string() || !call.contains("url") || !call["url"].is_string()) {
      return;
    }
    keep_handler(message, call["scheme"].get<std::string>(), call["url"].get<std::string>(), kind == "register");
    return;
  }
  if (kind != "badge" || !message.top) return;
  // Stays empty when the call has no count, which badge_of() can tell from a count of 0. A count
  // that is present must be an unsigned number: -1, 2.5 or "3" drops the whole call.
  std::optional<std::uint64_t> count;
  if (call.contains("count")) {
    if (!call["count"].is_number_unsigned()) return;
    count = call["count"].get<std::uint64_t>();
  }
  // From here on title changes no longer touch the badge of this document.
  badge_from_api_ = true;
  show_badge(detail::badge_of(count));
}

// The page's own checks ran in its world; they run again here on what the
// relay's world stamped.
void WebAppHost::keep_handler(const WebAppMessage& message, const std::string& scheme, const std::string& url,
                              bool registering) {
  if (settings_path_.empty()) return;
  detail::HandlerRules rules{settings_.origin, settings_.schemes};
  auto checked = detail::normalize_protocol_handler(scheme, url, message.url, message.origin, rules);
  auto* registration = std::get_if<detail::HandlerRegistration>(&checked);
  // A refused registration comes back as the other alternative of the variant, so the pointer is
  // null.
  if (!registration) return;
  auto settings = read_window_settings(settings_path_);
  auto kept = detail::read_protocol_handler(settings.text, registration->scheme);
  // Empty means that no handler is to be kept. Registering sets it to the new template;
  // unregistering leaves it empty and goes on only if the kept template is the very one named.
  std::optional<std::string> next;
  if (registering) {
    next = registration->url_template;
  } else if (kept != registration->url_template) {
    return;  // unregistering another page's handler changes nothing
  }
  // Registering the same template again would change nothing, so the file is not written.
  if (kept == next) return;
  auto text = detail::with_protocol_handler(settings.text, registration->scheme, next);
  if (!write_window_settings(settings_path_, text, settings.damaged)) {
    std::fprintf(stderr, "cannot keep the %s: handler in %s\n", registration->scheme.c_str(), settings_path_.c_str());
  }
}

void WebAppHost::open_with_page_handler(const std::string& link) {
  auto scheme = scheme_of(link);
  std::optional<std::string> handler;
  if (!settings_path_.empty()) handler = detail::read_protocol_handler(read_window_settings(settings_path_).text, scheme);
  if (!handler) {
    // Shared by the whole process: the notice appears once, even when later links have another
    // scheme or go to another window.
    static bool said = false;
    if (!said) {
      said = true;
      std::fprintf(stderr,
                   "no page has registered a handler for %s: links yet; the link only brings the window forward\n",
                   scheme.c_str());
    }
    return;
  }
  load_(detail::handler_target(*handler, detail::without_attachments(link)));
}

void WebAppHost::show_badge(detail::AppBadge badge) {
  // Built from the title stored at attach, not from the one now on the window, so a new badge
  // replaces the old one instead of being added to it.
  gtk_window_set_title(window_, detail::badged_title(title_, badge).c_str());
  set_app_badge(desktop_id_, badge);
}

// A document that never calls the API may keep its count in its title.
void WebAppHost::read_title_badge() {
  if (badge_from_api_) return;
  const char* uri = webkit_web_view_get_uri(view_);
  auto document = uri ? url::Url::try_parse(uri) : std::nullopt;
  const char* title = webkit_web_view_get_title(view_);
  std::optional<std::uint64_t> count;
  // Only a document of the app's origin is read for a count. For another origin, an address that
  // does not parse or a title without a count, the empty badge below clears what was shown.
  if (document && document->origin() == settings_.origin && title) count = detail::count_in_title(title);
  show_badge(count ? detail::badge_of(count) : detail::AppBadge{});
}

// The badge belongs to the document that set it: another document (the
// sign-in page, a recovery page) or the end of its process clears it.
void WebAppHost::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  // Earlier load events come while the old document is still in place, and its badge should stand
  // until the new one is committed.
  if (event != WEBKIT_LOAD_COMMITTED) return;
  auto* self = static_cast<WebAppHost*>(data);
  // Reset before the title is read, or read_title_badge() would return at once and leave the old
  // document's badge.
  self->badge_from_api_ = false;
  self->read_title_badge();
}

void WebAppHost::on_process_ended(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer data) {
  auto* self = static_cast<WebAppHost*>(data);
  self->badge_from_api_ = false;
  // Cleared directly instead of going by the title, since the document it described has gone with
  // its process.
  self->show_badge({});
}

void WebAppHost::on_title(WebKitWebView*, GParamSpec*, gpointer data) {
  static_cast<WebAppHost*>(data)->read_title_badge();
}

}  // namespace casement::linux_backend
