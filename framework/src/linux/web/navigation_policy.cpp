#include "web/navigation_policy.hpp"

#include "compat.hpp"
#include "web/compiled_filter.hpp"
#include "core/extras/download_texts.hpp"
#include "core/extras/navigation_filter_rules.hpp"
#include "top_frame_guard_script.hpp"  // generated from top_frame_guard.js
#include "web/webkit_records.hpp"

#include <cstdio>
#include <utility>

namespace casement::linux_backend {

namespace {

using Weak = std::weak_ptr<NavigationPolicy>;

const char* action_uri(WebKitNavigationAction* action) {
  return webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
}

bool is_attachment(WebKitURIResponse* response) {
  SoupMessageHeaders* headers = webkit_uri_response_get_http_headers(response);
  const char* disposition = headers ? soup_message_headers_get_one(headers, "Content-Disposition") : nullptr;
  return disposition && detail::is_attachment_disposition(disposition);
}

constexpr const char* guard_world = "casement-top-frame-guard";

// A link to a fragment of the page the view shows ("#", "#x"): nothing to
// open elsewhere.
bool fragment_of(std::string_view uri, const char* page) {
  if (!page) return false;
  auto hash = uri.find('#');
  if (hash == std::string_view::npos) return false;
  std::string_view shown(page);
  return uri.substr(0, hash) == shown.substr(0, shown.find('#'));
}

// Documents that are made without a request, never seen by the hook.
bool makes_no_request(std::string_view uri) {
  for (std::string_view scheme : {"about:", "data:", "blob:"}) {
    if (uri.size() >= scheme.size() && g_ascii_strncasecmp(uri.data(), scheme.data(), scheme.size()) == 0) {
      return true;
    }
  }
  return false;
}

void add_top_frame_guard(WebKitUserContentManager* manager) {
  std::string source(top_frame_guard_script);
  UserScript script(webkit_user_script_new_for_world(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, guard_world,
                                                     nullptr, nullptr));
  webkit_user_content_manager_add_script(manager, script.get());
}

// The guard cancels a script's navigation of the top document through the
// navigation API's "navigate" event, which the engine ships switched off.
void enable_navigate_events(WebKitWebView* view) {
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  FeatureList features(webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(features.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(features.get(), i);
    if (g_strcmp0(webkit_feature_get_identifier(feature), "NavigationAPI") == 0) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
}

}  // namespace

NavigationPolicy::NavigationPolicy(WebKitWebView* view, Hooks hooks) : view_(view), hooks_(std::move(hooks)) {}

std::shared_ptr<NavigationPolicy> NavigationPolicy::attach(WebKitWebView* view, WebKitUserContentManager* manager,
                                                           Hooks hooks, std::vector<std::string> hosts) {
  std::shared_ptr<NavigationPolicy> self(new NavigationPolicy(view, std::move(hooks)));
  self->hosts_ = hosts;
  g_signal_connect(view, "decide-policy", G_CALLBACK(on_decide_policy), self.get());
  g_signal_connect(view, "create", G_CALLBACK(on_create), self.get());
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), self.get());
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), self.get());
  enable_navigate_events(view);
  add_top_frame_guard(manager);
  if (hosts.empty()) {
    self->ready_ = true;
  } else {
    self->prepare_filter(manager, hosts);
  }
  return self;
}

NavigationPolicy::~NavigationPolicy() { detach(); }

void NavigationPolicy::detach() {
  if (view_) g_signal_handlers_disconnect_by_data(view_, this);
  view_ = nullptr;
}

void NavigationPolicy::prepare_filter(WebKitUserContentManager* manager, const std::vector<std::string>& hosts) {
  obtain_compiled_filter(
      detail::navigation_filter_rules(hosts),
      [policy = weak_from_this(), manager = GRef<WebKitUserContentManager>::retain(manager)](
          WebKitUserContentFilter* filter, const std::string& error) {
        if (filter) webkit_user_content_manager_add_filter(manager.get(), filter);
        auto self = policy.lock();
        if (!filter) {
          // Fail closed: navigations are decided at their action, before any
          // request, and there any frame's look alike.
          static bool told = false;
          if (!std::exchange(told, true)) {
            std::fprintf(stderr,
                         "navigation filter unavailable (%s): every navigation off the navigation hosts and every "
                         "plain-http one is refused before its request, in frames too\n",
                         error.c_str());
          }
          if (self) self->filter_missing_ = true;
        }
        if (self) self->filter_ready();
      });
}

void NavigationPolicy::filter_ready() {
  ready_ = true;
  if (waiting_) load_later(std::exchange(waiting_, std::nullopt).value());
}

void NavigationPolicy::load(std::string url) {
  if (!ready_) {
    waiting_ = std::move(url);
    return;
  }
  load_later(std::move(url));
}

void NavigationPolicy::load_later(std::string url) {
  struct Load {
    Weak policy;
    std::string url;
  };
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        auto* load = static_cast<Load*>(data);
        auto policy = load->policy.lock();
        if (policy && policy->view_) webkit_web_view_load_uri(policy->view_, load->url.c_str());
        return G_SOURCE_REMOVE;
      },
      new Load{weak_from_this(), std::move(url)}, [](gpointer data) { delete static_cast<Load*>(data); });
}

bool NavigationPolicy::allows(const char* uri) const { return uri && hooks_.decide && hooks_.decide(uri); }

void NavigationPolicy::tell_new_window(const char* uri) const {
  if (uri && hooks_.new_window) hooks_.new_window(uri);
}

// Navigation actions are left to the engine: it cannot tell a frame's from
// the main frame's here, and top-frame loads that may not leave are stopped
// by the filter. The main frame's response is the point of decision for the
// loads the filter lets through.
gboolean NavigationPolicy::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                            WebKitPolicyDecisionType type, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      if (webkit_navigation_action_is_redirect(action) && action_uri(action)) self->redirect_ = action_uri(action);
      if (!self->filter_missing_ || !action_uri(action)) return FALSE;
      if (detail::may_navigate_without_filter(action_uri(action), self->hosts_)) return FALSE;
      std::string uri = action_uri(action);
      bool clicked = webkit_navigation_action_get_navigation_type(action) == WEBKIT_NAVIGATION_TYPE_LINK_CLICKED &&
                     webkit_navigation_action_is_user_gesture(action);
      webkit_policy_decision_ignore(decision);
      // The user's own click may still be opened elsewhere by the hook.
      if (clicked) self->allows(uri.c_str());
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // A link's request for another window never steers this one (it may
      // come from any frame, of any site).
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      std::string uri = action_uri(action) ? action_uri(action) : "";
      webkit_policy_decision_ignore(decision);
      if (!fragment_of(uri, webkit_web_view_get_uri(view))) self->tell_new_window(uri.c_str());
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      auto* response = webkit_response_policy_decision_get_response(response_decision);
      bool download = is_attachment(response) ||
                      // A response the view cannot show would otherwise appear as raw bytes.
                      !webkit_response_policy_decision_is_mime_type_supported(response_decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) {
        // A frame inside the page never saves a file: only the top
        // document's own downloads are the window's to keep.
        if (!download) return FALSE;
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // A download replaces no page: the hook decides what the window
      // shows, the downloads' own rules whether a file is saved.
      if (download) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      if (!self->allows(webkit_uri_response_get_uri(response))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// window.open: a window of the shell's own when the open-window hook gives
// one; else no second window, and nothing loads in this one.
GtkWidget* NavigationPolicy::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (self->hooks_.open_window) {
    if (WebKitWebView* opened = self->hooks_.open_window(view, action)) return GTK_WIDGET(opened);
  }
  self->tell_new_window(action_uri(action));
  return nullptr;
}

// A top-frame load the filter stopped: its URL goes to the hook, and no
// error page replaces the document that stays.
gboolean NavigationPolicy::on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error,
                                          gpointer data) {
  if (!error || !is_blocked_by_content_filter(error)) return FALSE;
  auto* self = static_cast<NavigationPolicy*>(data);
  auto target = std::exchange(self->redirect_, std::nullopt);
  self->allows(target ? target->c_str() : uri);
  return TRUE;
}

void NavigationPolicy::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  auto* self = static_cast<NavigationPolicy*>(data);
  if (event == WEBKIT_LOAD_STARTED) self->redirect_.reset();
  if (event == WEBKIT_LOAD_COMMITTED) self->committed(webkit_web_view_get_uri(view));
}

void NavigationPolicy::committed(const char* uri) {
  if (!uri) return;
  if (!makes_no_request(uri)) {
    last_page_ = uri;
  } else if (last_page_) {
    // The guard cancels what the document's own scripts ask for; this is
    // what a frame of another origin did to the top frame.
    std::fprintf(stderr, "navigation: the main frame was sent to a document without a request; back to the page\n");
    load(*last_page_);
  }
}

}  // namespace casement::linux_backend
