/*
 * Decides whether a page's request for a window gets a real one, then builds that window and takes
 * it down again. open() runs the checks, fills a Child with a related view, its window and their
 * helpers, and returns the view to the engine; the window stays hidden until the view is ready to
 * show or prints. Signal handlers get the Child as their data. Destroying the window leads through
 * on_destroy() to forget(), which takes the Child off the list and deletes it from the main loop.
 */
#include "window/own_windows.hpp"

#include "core/extras/own_windows.hpp"
#include "downloads/downloads.hpp"
#include "gobject.hpp"
#include "web/navigation_policy.hpp"
#include "window/file_chooser.hpp"
#include "window/file_drop.hpp"
#include "window/printing.hpp"
#include "window/web_notifications.hpp"
#include "web/http_authentication.hpp"
#include "window/window_extras.hpp"

#include <casement/url/url.hpp>

#include <libsoup/soup.h>

#include <algorithm>

namespace casement::linux_backend {

namespace {

// The address of the document that asked, as the engine sends it.
std::string referrer_of(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  SoupMessageHeaders* headers = request ? webkit_uri_request_get_http_headers(request) : nullptr;
  // A missing request, header block or header ends as an empty string, so the caller has no null
  // to handle.
  const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
  return referrer ? referrer : "";
}

std::string target_of(WebKitNavigationAction* action) {
  WebKitURIRequest* request = webkit_navigation_action_get_request(action);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  return uri ? uri : "";
}

// The opener window's rules without what belongs to it alone: its page
// bridge and scripts, its recovery pages, its zoom level and its events.
detail::WindowSpec child_spec(const detail::WindowSpec& spec) {
  // Fields not copied here keep their defaults, so a new WindowSpec field does not reach the
  // children until it is added to this list.
  detail::WindowSpec child;
  child.label = spec.label;
  child.title = spec.title;
  child.decide_navigation = spec.decide_navigation;
  child.new_window_requested = spec.new_window_requested;
  child.navigation_hosts = spec.navigation_hosts;
  child.download_hosts = spec.download_hosts;
  child.web_app = spec.web_app;
  child.on_quit = spec.on_quit;
  child.extras.spell_checking = spec.extras.spell_checking;
  child.extras.keys = spec.extras.keys;
  child.extras.context_menu = spec.extras.context_menu;
  return child;
}

}  // namespace

// Everything that lives as long as one window. Members are destroyed in reverse order, so the drop
// handling, extras and download claim go before the window and view they were attached to.
struct OwnWindows::Child {
  OwnWindows* owner = nullptr;
  GRef<WebKitWebView> view;
  GRef<GtkWindow> window;
  std::shared_ptr<NavigationPolicy> navigation;
  std::unique_ptr<DownloadClaim> downloads;
  std::unique_ptr<WindowExtrasHost> extras;
  std::unique_ptr<FileDrop> file_drop;
  bool destroyed = false;

  ~Child() {
    // Handlers come off before the window is destroyed; otherwise the destroy call would run
    // on_destroy() and forget() on a Child that is already being deleted.
    if (view) g_signal_handlers_disconnect_by_data(view.get(), this);
    if (window) {
      g_signal_handlers_disconnect_by_data(window.get(), this);
      if (!destroyed) gtk_widget_destroy(GTK_WIDGET(window.get()));
    }
    // The policy is shared and may outlive this Child, so it is detached explicitly instead of
    // relying on the last reference.
    if (navigation) navigation->detach();
  }
};

OwnWindows::OwnWindows(GtkApplication* application, const detail::WindowSpec& spec, GtkWindow* parent)
    : application_(application), parent_(parent), spec_(child_spec(spec)) {}

// Defined here because deleting the list needs the complete Child, which the header only declares.
OwnWindows::~OwnWindows() = default;

WebKitWebView* OwnWindows::open(WebKitWebView* opener, WebKitNavigationAction* action) {
  if (!spec_.web_app.own_windows) return nullptr;
  auto target = target_of(action);
  auto referrer = referrer_of(action);
  if (!detail::opens_own_window(target, referrer, spec_.web_app.origin)) return nullptr;
  // The referrer names a document's address, not its origin: a sandboxed
  // frame of the service's origin (whose origin is opaque) names the service
  // too. Only the opener's top document is known not to be one.
  const char* top = webkit_web_view_get_uri(opener);
  // A referrer carries no fragment, so the opener's is cut off first: an address ending in
  // /inbox#7 is compared as /inbox. The rest must match exactly, so a referrer shortened to the
  // origin is refused when the document has a longer path.
  if (!top || std::string_view(top).substr(0, std::string_view(top).find('#')) != referrer) return nullptr;
  if (spec_.web_app.own_window_allowed) {
    // When the app has set its own check, a target that does not parse is refused, as there is
    // nothing to hand to it.
    auto parsed = url::Url::try_parse(target);
    if (!parsed || !spec_.web_app.own_window_allowed(*parsed)) return nullptr;
  }

  auto child = std::make_unique<Child>();
  child->owner = this;
  auto manager = GRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  if (spec_.web_app.notifications) add_notification_permission_answer(manager.get());
  // The related view and the content manager can only be set at construction, hence g_object_new
  // with properties.
  child->view = GRef<WebKitWebView>::retain(WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", opener, "user-content-manager", manager.get(), "settings",
                   webkit_web_view_get_settings(opener), nullptr)));
  WebKitWebView* view = child->view.get();
  refuse_http_authentication(view);
  // The last hook calls open() again with the child's view as the opener, so a child can open
  // windows too. They all join the same flat list, and none is owned by the window that asked for
  // it.
  NavigationPolicy::Hooks hooks{spec_.decide_navigation, spec_.new_window_requested,
                                [this](WebKitWebView* from, WebKitNavigationAction* request) {
                                  return open(from, request);
                                }};
  child->navigation = NavigationPolicy::attach(view, manager.get(), std::move(hooks), spec_.navigation_hosts);
  if (!spec_.download_hosts.empty()) child->downloads = std::make_unique<DownloadClaim>(view, spec_.download_hosts);

  child->window = GRef<GtkWindow>::retain(GTK_WINDOW(gtk_application_window_new(application_)));
  GtkWindow* window = child->window.get();
  gtk_window_set_title(window, spec_.title.c_str());
  if (GdkPixbuf* icon = gtk_window_get_icon(parent_)) gtk_window_set_icon(window, icon);
  attach_file_chooser(view, window);
  attach_printing(view, window);
  if (spec_.web_app.notifications) attach_web_notifications(view, window);
  child->file_drop = FileDrop::attach(view, spec_.web_app.origin, spec_.title);
  // The view gets its parent before the extras are attached, because FindBar::build() looks that
  // parent up to place its overlay.
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  child->extras = WindowExtrasHost::attach(application_, window, view, spec_);

  g_signal_connect(view, "ready-to-show", G_CALLBACK(on_ready_to_show), child.get());
  g_signal_connect(view, "close", G_CALLBACK(on_view_close), child.get());
  // A print view may print on load, before the engine says it is ready to
  // show: its print dialog needs the window on screen first.
  g_signal_connect(view, "print", G_CALLBACK(+[](WebKitWebView* from, WebKitPrintOperation*, gpointer one) -> gboolean {
                     on_ready_to_show(from, one);
                     // FALSE lets the engine go on to its own print dialog.
                     return FALSE;
                   }),
                   child.get());
  g_signal_connect(view, "notify::title", G_CALLBACK(on_title), child.get());
  g_signal_connect(window, "destroy", G_CALLBACK(on_destroy), child.get());
  // Moving the pointer does not move the Child, so the address given to the handlers above stays
  // good, also when the vector grows.
  children_.push_back(std::move(child));
  return view;
}

void OwnWindows::on_ready_to_show(WebKitWebView* view, gpointer data) {
  auto* child = static_cast<Child*>(data);
  // Can run twice for one window, first for "print" and then for "ready-to-show"; the second run
  // must not size it again.
  if (gtk_widget_get_visible(GTK_WIDGET(child->window.get()))) return;
  GdkRectangle geometry{};
  webkit_window_properties_get_geometry(webkit_web_view_get_window_properties(view), &geometry);
  auto size = detail::own_window_size(geometry.width, geometry.height);
  gtk_window_set_default_size(child->window.get(), size.width, size.height);
  gtk_widget_show_all(GTK_WIDGET(child->window.get()));
}

// window.close() from the page.
void OwnWindows::on_view_close(WebKitWebView*, gpointer data) {
  auto* child = static_cast<Child*>(data);
  // The destroy call runs on_destroy() before it returns. The flag covers a close that arrives
  // while the Child is waiting to be deleted.
  if (!child->destroyed) gtk_widget_destroy(GTK_WIDGET(child->window.get()));
}

void OwnWindows::on_title(GObject*, GParamSpec*, gpointer data) {
  auto* child = static_cast<Child*>(data);
  const char* title = webkit_web_view_get_title(child->view.get());
  // A page without a title, or with an empty one, gets the title of the opener window's spec.
  gtk_window_set_title(child->window.get(), title && *title ? title : child->owner->spec_.title.c_str());
}

// The close button (the window's default answer), window.close() or the
// close key: the child goes, later, since the toolkit is still inside its
// own signal.
void OwnWindows::on_destroy(GtkWidget*, gpointer data) {
  auto* child = static_cast<Child*>(data);
  // Set before forget(), so that the destructor does not destroy the window a second time.
  child->destroyed = true;
  child->owner->forget(child);
}

// Takes the Child off the list at once but deletes it later. An unknown pointer is ignored.
void OwnWindows::forget(Child* child) {
  auto found = std::find_if(children_.begin(), children_.end(),
                            [&](const std::unique_ptr<Child>& one) { return one.get() == child; });
  if (found == children_.end()) return;
  struct Gone {
    std::unique_ptr<Child> child;
  };
  auto* gone = new Gone{std::move(*found)};
  children_.erase(found);
  // The callback does nothing but end the source. The deletion sits in the destroy notify, which
  // GLib runs whenever the source is removed, so the Child is freed even if the callback never
  // ran.
  g_idle_add_full(
      G_PRIORITY_DEFAULT, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, gone,
      [](gpointer data) { delete static_cast<Gone*>(data); });
}

}  // namespace casement::linux_backend
