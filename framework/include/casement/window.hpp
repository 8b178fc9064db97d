#pragma once
// Windows with a web view: built once with a WindowBuilder, then reached
// through Window handles, which any thread may use. Requests made off the
// event-loop thread are posted to it and not awaited.

#include <casement/event_bus.hpp>
#include <casement/result.hpp>
#include <casement/window_extras.hpp>

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace casement {

class AppHandle;
namespace url {
class Url;
}
namespace detail {
struct WindowState;
}

// What a window shows first: a page of the network, or a local asset.
struct ExternalUrl {
  std::string url;
};
struct LocalAsset {
  std::string path;
};
using WindowUrl = std::variant<ExternalUrl, LocalAsset>;

enum class WindowEventKind { close_requested, resized, moved, focused, unfocused, destroyed, other };

class WindowEvent {
 public:
  explicit WindowEvent(WindowEventKind kind) : kind_(kind) {}

  WindowEventKind kind() const { return kind_; }
  // For close_requested: keep the window; the close does not happen.
  void prevent_close() { close_prevented_ = true; }
  bool close_prevented() const { return close_prevented_; }

 private:
  WindowEventKind kind_;
  bool close_prevented_ = false;
};

using WindowEventHandler = std::function<void(WindowEvent&)>;

// Asked before the web view follows a navigation of its main frame; true
// lets it go ahead.
using NavigationHook = std::function<bool(const url::Url&)>;

// Told the URL a page asks to open in a new window (a link's target,
// window.open), from any frame. No window is made and nothing loads in this
// one, whatever the hook does (a web app's own window.open may get a window
// first: WebAppRights::own_windows).
using NewWindowHook = std::function<void(const url::Url&)>;

enum class ScriptFrames { main_frame_only, all_frames };

// Why a window is brought forward, which decides whether it may take the
// focus from another program.
enum class PresentReason {
  // The user's own input reached the application through the desktop: a
  // tray click, a second launch or a link opened from outside, a click on a
  // notification. The window comes forward and takes the focus at once.
  user_action,
  // A page or an event asked, with no input of the user behind it: the
  // window comes forward only where no other program has the focus, and
  // asks for attention instead where one has it.
  page_request,
};

// What a browser gives a web application's own documents (the top document
// and frames of exactly `origin`, never a frame or page of another origin),
// for a window that shows one. Off unless set.
struct WebAppRights {
  std::string origin;  // "https://mail.example"
  // Notification.permission is "granted" without a prompt, and its
  // notifications show on the desktop; a click brings the window forward.
  // Every other permission request of any page is denied, with no dialog.
  bool notifications = false;
  // window.open of a URL of `origin` opens a window of its own (without the
  // page API), which the page may use and close; the same navigation hook,
  // navigation and download hosts, keys and context menu as this window.
  bool own_windows = false;
  // Which URLs of the origin may open so (decided without side effects);
  // none: every one. The others get the new-window hook, as before.
  std::function<bool(const url::Url&)> own_window_allowed;
  // Hosts (as for navigation_hosts) whose session cookies are kept across
  // runs, as a browser that restores its last session keeps them.
  std::vector<std::string> session_cookie_hosts;
};

class Window {
 public:
  explicit Window(std::shared_ptr<detail::WindowState> state);

  const std::string& label() const;
  void on_window_event(WindowEventHandler handler);
  // Listens for events sent to all or to this window; 0 when the
  // application has ended.
  ListenerId listen(std::string event, EventHandler handler);

  Result<void> navigate(const url::Url& target);
  Result<void> hide();
  Result<void> show();
  Result<void> unminimize();
  Result<void> set_focus();
  // Brings the window forward from any state (unminimised, shown, focused)
  // as far as the desktop's activation rules let `reason` go.
  Result<void> present(PresentReason reason);
  // As the user's close button: the window's close handler may keep it.
  Result<void> close();
  // Loads the page that a document registered as the handler of the link's
  // scheme (WebAppSettings), with the link in place of its "%s"; without
  // one the window stays as it is and the standard error stream says so,
  // once a run.
  Result<void> open_with_page_handler(const url::Url& link);

 private:
  std::shared_ptr<detail::WindowState> state_;
};

class WindowBuilder {
 public:
  WindowBuilder(AppHandle app, std::string label, WindowUrl url);
  ~WindowBuilder();

  WindowBuilder& title(std::string title);
  WindowBuilder& inner_size(int width, int height);
  WindowBuilder& min_inner_size(int width, int height);
  WindowBuilder& user_agent(std::string user_agent);
  // A window built hidden loads its page all the same; show() maps it.
  WindowBuilder& visible(bool visible);
  WindowBuilder& initialization_script(std::string script, ScriptFrames frames);
  WindowBuilder& on_navigation(NavigationHook hook);
  // Without one, requests for a new window are dropped.
  WindowBuilder& on_new_window(NewWindowHook hook);
  // Hosts ("example.com", or "*.example.com" for its subdomains at any
  // depth) whose pages the hook may let into the window. A top-frame load
  // of any other host or scheme is stopped before its request leaves and
  // only handed to the hook, which cannot bring it into the window; a load
  // of these hosts reaches the hook when its response arrives. Their pages
  // are never loaded over plain http: an http URL of these hosts is
  // requested over https (the default port), or stopped and handed to the
  // hook (another port). Without hosts, every top-frame load is decided at
  // its response.
  WindowBuilder& navigation_hosts(std::vector<std::string> hosts);
  // Zoom, spelling, colour scheme, keys, context menu and recovery pages
  // (casement/window_extras.hpp). A recovery page must be a local asset.
  WindowBuilder& extras(WindowExtras extras);

  // Hosts (as for navigation_hosts) whose pages, as the window's top
  // document, may save downloads to the user's download folder: what they
  // serve, and the blob: and data: URLs they make. Downloads started by
  // frames inside a page, by pages of other hosts, or in a window without
  // download hosts are refused.
  WindowBuilder& download_hosts(std::vector<std::string> hosts);

  // What the web application shown in this window may do (WebAppRights).
  WindowBuilder& web_app(WebAppRights rights);

  Result<Window> build();

 private:
  struct Settings;
  std::unique_ptr<Settings> settings_;
};

}  // namespace casement
