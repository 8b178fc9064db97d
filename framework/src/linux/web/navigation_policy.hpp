#pragma once
// Decides a web view's top-frame navigations with the window's navigation
// hook, and carries out the window's own loads.
//
// With navigation hosts, a content filter stops every top-frame document
// load of any other host (and of any other scheme) before its request
// leaves; the engine then fails the load as blocked, and the URL goes to the
// hook, which may open it elsewhere but cannot bring it into the view. Loads
// of the navigation hosts reach the hook with their response, the first
// point where the engine tells the main frame from a frame inside the page.
// A main-frame response that is a download (an attachment, or a type the
// view cannot show) goes to the downloads, not to the hook: it replaces no
// page. A frame's response that would be a download is refused.
// Frames inside the page load and navigate untouched. When no filter can be
// compiled at all, the policy fails closed: every navigation (of any frame,
// as the engine's actions do not tell them apart) off the navigation hosts or
// over plain http is refused at its action, before its request; a link the
// user clicked still goes to the hook. Requests for a new window never load
// anything in this view: a script's window.open may get a view from the
// open-window hook; everything else (and what that hook declines) is only
// told to the window's new-window hook.
//
// A top-frame navigation that makes no request (about:, data:, blob:) is
// seen by neither the filter nor the response decision, and its navigation
// action looks like any frame's (the engine gives actions no frame). Links
// and forms of the top document that would make one are cancelled by a
// guard script in an isolated world of the top frame; any other way (a
// script's navigation) that still commits such a document in the main
// frame is undone at once: the last page the hook let in is loaded again.

#include "gobject.hpp"

#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::linux_backend {

class NavigationPolicy : public std::enable_shared_from_this<NavigationPolicy> {
 public:
  using Decide = std::function<bool(std::string_view url)>;
  using NewWindow = std::function<void(std::string_view url)>;
  // A window.open the window may answer with a view of its own (related to
  // the asking view, not yet shown); null: the request goes to new_window.
  using OpenWindow = std::function<WebKitWebView*(WebKitWebView* opener, WebKitNavigationAction* action)>;
  struct Hooks {
    Decide decide;
    NewWindow new_window;
    OpenWindow open_window = {};
  };

  // Adds the filter to `manager` (asynchronously: loads wait for it) and
  // connects to `view`, which must use `manager`.
  static std::shared_ptr<NavigationPolicy> attach(WebKitWebView* view, WebKitUserContentManager* manager,
                                                  Hooks hooks, std::vector<std::string> hosts);
  ~NavigationPolicy();
  NavigationPolicy(const NavigationPolicy&) = delete;
  NavigationPolicy& operator=(const NavigationPolicy&) = delete;

  // Loads `url` in the view from the loop later, never from inside the
  // caller (which may be one of the engine's decision handlers), and only
  // once the filter is in place. The latest request wins.
  void load(std::string url);

  // Disconnects from the view; later loads are dropped.
  void detach();

 private:
  NavigationPolicy(WebKitWebView* view, Hooks hooks);
  void prepare_filter(WebKitUserContentManager* manager, const std::vector<std::string>& hosts);
  void filter_ready();
  void load_later(std::string url);
  bool allows(const char* uri) const;
  void tell_new_window(const char* uri) const;

  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType, gpointer self);
  static GtkWidget* on_create(WebKitWebView*, WebKitNavigationAction*, gpointer self);
  static gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void on_load_changed(WebKitWebView*, WebKitLoadEvent, gpointer self);
  void committed(const char* uri);

  WebKitWebView* view_;  // not owned; null once detached
  Hooks hooks_;
  std::vector<std::string> hosts_;  // the navigation hosts
  // No filter could be compiled: navigations are decided at their action.
  bool filter_missing_ = false;
  bool ready_ = false;
  std::optional<std::string> waiting_;  // a load asked for before the filter was ready
  // The target of the latest server redirect since the main frame last
  // started a load: a blocked redirect fails under its first URL.
  std::optional<std::string> redirect_;
  // The main frame's latest document that made a request, to go back to.
  std::optional<std::string> last_page_;
};

}  // namespace casement::linux_backend
