/*
 * Builds a top-level GTK window around one WebKit view from a WindowSpec and reports the
 * toplevel's GTK signals to the spec's on_event callback. create() does the wiring in a fixed
 * order: the content manager and its scripts, the view, its policies and downloads, the toplevel,
 * the optional helpers, and last the first load. Helpers the spec does not ask for stay null, so
 * later calls test for them. GTK can destroy the toplevel while the WebWindow lives on; destroyed_
 * records that and turns later calls into no-ops.
 */
#include "window/web_window.hpp"

#include "compat.hpp"
#include "web/engine_settings.hpp"
#include "web/http_authentication.hpp"
#include "window/file_chooser.hpp"
#include "window/link_overlay.hpp"
#include "window/printing.hpp"
#include "window/window_presenter.hpp"
#include "window/web_notifications.hpp"
#include "web/session_cookies.hpp"
#include "web/web_context.hpp"
#include "web/webkit_records.hpp"

namespace casement::linux_backend {

namespace {

// Scripts are added in the list's order and with no allow or block list, so they apply whatever
// the page's address.
GRef<WebKitUserContentManager> content_manager_with(const std::vector<detail::PageScript>& scripts) {
  auto manager = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  for (const auto& script : scripts) {
    auto frames = script.frames == ScriptFrames::main_frame_only ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                                 : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    UserScript user_script(webkit_user_script_new(script.source.c_str(), frames,
                                                  WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(manager.get(), user_script.get());
  }
  return manager;
}

void set_icon(GtkWindow* window, const RgbaImage& icon) {
  // The byte count must match the size: 48 by 48 needs 48 * 48 * 4 = 9216 bytes, in rows of 192.
  if (icon.width == 0 || icon.rgba.size() != std::size_t{icon.width} * icon.height * 4) return;
  // The pixbuf points into icon.rgba without copying it, and the window keeps a reference to the
  // pixbuf, so the caller's pixels must stay alive as long as the window may use its icon.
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
  // The argument has been moved from; everything below reads the window's own spec.
  const auto& s = self->spec_;

  // Granted before the view exists, because the engine asks for the allowed origins when a web
  // process starts.
  if (s.web_app.notifications) grant_web_notifications(s.web_app.origin);
  if (!s.web_app.session_cookie_hosts.empty()) keep_session_cookies_of(s.web_app.session_cookie_hosts);
  auto manager = content_manager_with(s.scripts);
  if (s.web_app.notifications) add_notification_permission_answer(manager.get());
  if (s.on_page_message) self->relay_ = PageRelay::attach(manager.get(), s.on_page_message, s.on_document_gone);
  // Both properties can only be given at construction, so the context and the manager must be
  // ready by now.
  self->view_ = GRef<WebKitWebView>::retain(
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context(), "user-content-manager", manager.get(), nullptr)));
  apply_engine_settings(self->view_.get());
  refuse_http_authentication(self->view_.get());
  if (self->relay_) self->relay_->watch(self->view_.get());
  self->navigation_ =
      NavigationPolicy::attach(self->view_.get(), manager.get(),
                               {s.decide_navigation, s.new_window_requested,
                                [window = self.get()](WebKitWebView* opener, WebKitNavigationAction* action) {
                                  // Looked up at each call, since own_windows_ is only set further
                                  // down and stays null unless the spec asks for it.
                                  return window->own_windows_ ? window->own_windows_->open(opener, action) : nullptr;
                                }},
                               s.navigation_hosts);
  if (!s.download_hosts.empty()) self->downloads_ = std::make_unique<DownloadClaim>(self->view_.get(), s.download_hosts);
  if (self->downloads_ && self->relay_) {
    self->relay_->on_download_announced([view = self->view_.get()](const std::string& origin, const std::string& address) {
      expect_data_download(view, origin, address);
    });
  }
  if (!s.user_agent.empty()) {
    webkit_settings_set_user_agent(webkit_web_view_get_settings(self->view_.get()), s.user_agent.c_str());
  }

  // GTK drops its own reference when the toplevel is destroyed; this one keeps the pointer valid
  // for the destructor.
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
  attach_file_chooser(self->view_.get(), window);
  attach_printing(self->view_.get(), window);
  if (s.web_app.notifications) attach_web_notifications(self->view_.get(), window);
  if (!s.web_app.origin.empty()) self->file_drop_ = FileDrop::attach(self->view_.get(), s.web_app.origin, s.title);
  if (s.web_app.own_windows) self->own_windows_ = std::make_unique<OwnWindows>(application, s, window);
  GtkWidget* content = GTK_WIDGET(self->view_.get());
  // The view must be wrapped before it is put in the window, as a GTK widget has only one parent.
  if (s.extras.link_overlay) {
    self->link_overlay_ = LinkOverlay::wrap(self->view_.get());
    content = self->link_overlay_->widget();
  }
  gtk_container_add(GTK_CONTAINER(window), content);

  // Connected before the window is shown, so that its first size and focus events are delivered
  // too.
  self->connect_signals();
  self->extras_ = WindowExtrasHost::attach(application, window, self->view_.get(), s);
  if (s.extras.web_app) {
    // After the first page, and like it with the kept session cookies.
    auto load = [navigation = std::weak_ptr(self->navigation_)](const std::string& url) {
      // The weak pointer lets a load that is still waiting for the cookies lapse if the window
      // goes first.
      after_session_cookies_restored([navigation, url] {
        if (auto policy = navigation.lock()) policy->load(url);
      });
    };
    self->web_app_ = WebAppHost::attach(application, window, self->view_.get(), s, std::move(load));
  }
  // The first page goes with the kept session cookies.
  after_session_cookies_restored([navigation = std::weak_ptr(self->navigation_), url = s.url] {
    if (auto policy = navigation.lock()) policy->load(url);
  });
  // A hidden window's page loads all the same; show() maps it as it is.
  gtk_widget_show_all(s.visible ? GTK_WIDGET(window) : content);
  return self;
}

// Handlers are disconnected first, so destroying the toplevel here does not call on_destroy() on
// an object being torn down, and no destroyed event is sent. The members still exist while the
// widgets go.
WebWindow::~WebWindow() {
  if (view_) g_signal_handlers_disconnect_by_data(view_.get(), this);
  if (window_) {
    g_signal_handlers_disconnect_by_data(window_.get(), this);
    if (!destroyed_) gtk_widget_destroy(GTK_WIDGET(window_.get()));
  }
}

// Each handler gets this as its data, which is what the destructor disconnects by.
void WebWindow::connect_signals() {
  GtkWidget* window = GTK_WIDGET(window_.get());
  g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), this);
  g_signal_connect(window, "configure-event", G_CALLBACK(on_configure), this);
  g_signal_connect(window, "focus-in-event", G_CALLBACK(on_focus_in), this);
  g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), this);
}

// For events whose answer does not matter: the event is dropped after the callback. on_delete()
// keeps its own to read the answer.
void WebWindow::deliver(WindowEventKind kind) {
  WindowEvent event(kind);
  if (spec_.on_event) spec_.on_event(event);
}

gboolean WebWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  WindowEvent event(WindowEventKind::close_requested);
  auto* window = static_cast<WebWindow*>(self);
  if (window->spec_.on_event) window->spec_.on_event(event);
  // TRUE stops GTK's default handling, which would destroy the window; FALSE lets it go on to
  // on_destroy().
  return event.close_prevented() ? TRUE : FALSE;
}

void WebWindow::on_destroy(GtkWidget*, gpointer self) {
  auto* window = static_cast<WebWindow*>(self);
  // Set before the callback runs, so calls it makes back into this window already do nothing.
  window->destroyed_ = true;
  window->deliver(WindowEventKind::destroyed);
}

gboolean WebWindow::on_configure(GtkWidget*, GdkEvent*, gpointer self) {
  // GTK sends this signal for moves as well, so resized can arrive with the size unchanged. FALSE
  // lets GTK's own handling of the event run.
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::resized);
  return FALSE;
}

gboolean WebWindow::on_focus_in(GtkWidget*, GdkEvent*, gpointer self) {
  // The urgency hint that present() may have set has done its work once the window has the focus.
  attention_seen(static_cast<WebWindow*>(self)->window_.get());
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::focused);
  return FALSE;
}

gboolean WebWindow::on_focus_out(GtkWidget*, GdkEvent*, gpointer self) {
  static_cast<WebWindow*>(self)->deliver(WindowEventKind::unfocused);
  return FALSE;
}

void WebWindow::navigate(const std::string& url) {
  // Goes straight to the policy, without the wait for session cookies that the first page has.
  if (!destroyed_) navigation_->load(url);
}

void WebWindow::hide() {
  if (!destroyed_) gtk_widget_hide(GTK_WIDGET(window_.get()));
}

void WebWindow::show() {
  // Showing a toplevel does not show its children; create() has already done that, even for a
  // hidden window.
  if (!destroyed_) gtk_widget_show(GTK_WIDGET(window_.get()));
}

void WebWindow::unminimize() {
  if (!destroyed_) gtk_window_deiconify(window_.get());
}

void WebWindow::set_focus() {
  if (!destroyed_) present_window(window_.get());
}

void WebWindow::present(PresentReason reason) {
  // Unlike set_focus(), this may leave the window where it is and only set the urgency hint,
  // depending on the reason and on who has the focus.
  if (!destroyed_) present_toplevel(window_.get(), reason);
}

void WebWindow::close() {
  // A request, not a destruction: it passes through on_delete(), where the callback can refuse it.
  if (!destroyed_) gtk_window_close(window_.get());
}

void WebWindow::open_with_page_handler(const std::string& link) {
  if (!destroyed_ && web_app_) web_app_->open_with_page_handler(link);
}

void WebWindow::send_to_page(const std::string& message) {
  // Without on_page_message in the spec there is no relay, and the message is dropped.
  if (!destroyed_ && relay_) relay_->send(message);
}

}  // namespace casement::linux_backend
