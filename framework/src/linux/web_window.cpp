/*
 * Wraps one WebKit view in a GTK application window and turns toolkit signals into calls on the
 * callbacks of its spec. create builds both widgets, connects the signals and then starts the
 * first load. After that, navigation decisions go through allows, which asks decide_navigation,
 * while close, resize and focus signals reach on_event. An allowed request for a second window
 * loads in the same view instead. Once GTK has destroyed the window, destroyed_ turns the public
 * calls such as navigate and show into no-ops.
 */
#include "web_window.hpp"

#include "compat.hpp"

namespace casement::linux_backend {

namespace {

// The null allow and block lists make a script run on whatever page the view loads, not just the
// first; only the frames setting narrows that.
GRef<WebKitUserContentManager> content_manager_with(const std::vector<detail::PageScript>& scripts) {
  auto manager = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& script : scripts) {
    auto frames = script.frames == ScriptFrames::main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                                 : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    WebKitUserScript* user_script = webkit_user_script_new(
        script.source.c_str(), frames, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(manager.get(), user_script);
    webkit_user_script_unref(user_script);
  }
  return manager;
}

// Pixels must be packed at four bytes each: a 16 by 16 icon takes exactly 16 * 16 * 4 = 1024
// bytes. On zero width or another byte count the window's icon is left as it was.
void set_icon(GtkWindow* window, const RgbaImage& icon) {
  if (icon.width == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
  auto pixbuf = GRef<GdkPixbuf>::adopt(gdk_pixbuf_new_from_data(
      icon.rgba.data(), GDK_COLORSPACE_RGB, TRUE, 8, static_cast<int>(icon.width),
      static_cast<int>(icon.height), static_cast<int>(icon.width * 4), nullptr, nullptr));
  gtk_window_set_icon(window, pixbuf.get());
}

}  // namespace

WebWindow::WebWindow(detail::WindowSpec spec) : spec_(std::move(spec)) {}

std::unique_ptr<WebWindow> WebWindow::create(GtkApplication* application, detail::WindowSpec spec,
                                             const RgbaImage& icon) {
  std::unique_ptr<WebWindow> self(new WebWindow(std::move(spec)));
  const auto& s = self->spec_;

  auto manager = content_manager_with(s.scripts);
  // The content manager is a construct-only property, so it has to be given while the view is
  // made.
  self->view_ = GRef<WebKitWebView>::retain(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", manager.get(), nullptr)));
  if (!s.user_agent.empty()) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(self->view_.get()), s.user_agent.c_str());
  }

  self->window_ = GRef<GtkWindow>::retain(GTK_WINDOW(gtk_application_window_new(application)));
  GtkWindow* window = self->window_.get();
  gtk_window_set_title(window, s.title.c_str());
  gtk_window_set_default_size(window, s.width, s.height);
  if (s.min_width > 0 || s.min_height > 0) {
    // Both: the hint tells the window manager, the size request holds the
    // content area itself.
    GdkGeometry geometry{};
    geometry.min_width = s.min_width;
    geometry.min_height = s.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_widget_set_size_request(GTK_WIDGET(self->view_.get()), s.min_width, s.min_height);
  }
  set_icon(window, icon);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(self->view_.get()));

  // Connected before the load and before the window shows, so that the first navigation and the
  // first window events reach the callbacks. The first address is judged too, when its response
  // arrives.
  self->connect_signals();
  webkit_web_view_load_uri(self->view_.get(), s.url.c_str());
  gtk_widget_show_all(GTK_WIDGET(window));
  return self;
}

// Handlers are disconnected first, so destroying the window here neither calls into a
// half-destroyed object nor sends a destroyed event. If GTK destroyed the window earlier, only the
// references are left to drop.
WebWindow::~WebWindow() {
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

void WebWindow::connect_signals() {
  GtkWidget* window = GTK_WIDGET(window_.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
  g_signal_connect(view_.get(), "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_.get(), "create", G_CALLBACK(on_create), this);
}

void WebWindow::deliver(WindowEventKind kind) {
  WindowEvent event(kind);
  if (spec_.on_event) spec_.on_event(event);
}

// Does not use deliver, because the answer is read back from the event after the callback has run.
// TRUE keeps the window open; FALSE lets GTK destroy it, which leads to on_destroy.
gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  WindowEvent event(WindowEventKind::close_requested);
  auto* window = static_cast<WebWindow*>(self);
  if (window->spec_.on_event) window->spec_.on_event(event);
  return event.close_prevented() ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // Set before the callback runs, so a callback that calls navigate or show does not touch the
  // destroyed widgets.
  window->destroyed_ = true;
  window->deliver(WindowEventKind::destroyed);
}

// GTK also sends configure-event when a window moves, so a resized event does not prove that the
// size changed. FALSE lets GTK carry on with its own handling.
gboolean WebWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::resized);
  return FALSE;
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::unfocused);
  return FALSE;
}

// A missing address or a missing decide_navigation callback counts as a refusal.
bool WebWindow::allows(const char* uri) const {
  return uri && spec_.decide_navigation && spec_.decide_navigation(uri);
}

// The engine does not say whether a navigation action belongs to the main
// frame. Link clicks, form submissions and new-window requests are decided
// at the action; any other load may be a frame's and is decided at its
// response, where a main-frame main resource can be told apart. Everything
// else is left to the engine's defaults.
gboolean WebWindow::on_decide_policy(WebKitWebView* view, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION: {
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      auto kind = webkit_navigation_action_get_navigation_type(action);
      if (kind != WEBKIT_NAVIGATION_TYPE_LINK_CLICKED && kind != WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED) {
        return FALSE;
      }
      if (window->allows(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)))) return FALSE;
      webkit_policy_decision_ignore(decision);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION: {
      // There is only ever this window: an allowed target loads here.
      auto* action = webkit_navigation_policy_decision_get_navigation_action(
          WEBKIT_NAVIGATION_POLICY_DECISION(decision));
      const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
      // Ignored whatever allows answers, since no second window may open. An allowed address
      // starts a fresh load in this view and is checked again at its response.
      webkit_policy_decision_ignore(decision);
      if (window->allows(uri)) webkit_web_view_load_uri(view, uri);
      return TRUE;
    }
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE: {
      auto* response_decision = WEBKIT_RESPONSE_POLICY_DECISION(decision);
      if (!webkit_response_policy_decision_is_main_frame_main_resource(response_decision)) return FALSE;
      auto* response = webkit_response_policy_decision_get_response(response_decision);
      // The response carries the address reached after redirects, so an allowed link that
      // redirects to a refused address stops here. Checking this before the MIME type also keeps a
      // refused address from becoming a download.
      if (!window->allows(webkit_uri_response_get_uri(response))) {
        webkit_policy_decision_ignore(decision);
        return TRUE;
      }
      // A response the view cannot show would otherwise appear as raw bytes.
      if (!webkit_response_policy_decision_is_mime_type_supported(response_decision)) {
        webkit_policy_decision_download(decision);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

// Returning null tells the engine that no new view was made, so the outcome matches the new-window
// case of on_decide_policy.
GtkWidget* WebWindow::on_create(WebKitWebView* view, WebKitNavigationAction* action, gpointer self) {
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (static_cast<WebWindow*>(self)->allows(uri)) webkit_web_view_load_uri(view, uri);
  return nullptr;
}

// The address is not put to allows here; its main-frame response is judged in on_decide_policy.
void WebWindow::navigate(const std::string& url) {
  if (!destroyed_) webkit_web_view_load_uri(view_.get(), url.c_str());
}

void WebWindow::hide() {
  if (!destroyed_) gtk_widget_hide(GTK_WIDGET(window_.get()));
}

void WebWindow::show() {
  if (!destroyed_) gtk_widget_show(GTK_WIDGET(window_.get()));
}

void WebWindow::unminimize() {
  if (!destroyed_) gtk_window_deiconify(window_.get());
}

void WebWindow::set_focus() {
  if (!destroyed_) present_window(window_.get());
}

}  // namespace casement::linux_backend
