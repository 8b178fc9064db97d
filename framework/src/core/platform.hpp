#pragma once
// The seam between the platform-neutral core and a platform back end. The
// core decides; a back end only carries out. One back end is linked in.

#include <casement/backend.hpp>
#include <casement/context.hpp>
#include <casement/result.hpp>
#include <casement/tray.hpp>
#include <casement/window.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace casement::detail {

struct PageScript {
  std::string source;
  ScriptFrames frames;
};

// A message from the bridge in a window's top document: that document's URL
// as the back end established it (never a value the page supplied), the
// message text, and where its one answer goes (called on the loop thread).
struct PageRequest {
  std::string url;  // the document's address
  std::string body;
  std::function<void(std::string answer)> answer;
  // The document's origin as the engine computed it ("null" when opaque).
  std::string origin;
};

// Everything a back end needs to build one window, already checked.
struct WindowSpec {
  std::string label;
  std::string url;  // absolute URL of the first page
  std::string title;
  int width = 800;
  int height = 600;
  int min_width = 0;
  int min_height = 0;
  std::string user_agent;  // empty: the engine's own
  bool visible = true;
  std::vector<PageScript> scripts;
  // Main-frame navigations; true lets the navigation go ahead.
  std::function<bool(std::string_view url)> decide_navigation;
  // Requests for a new window, from any frame; nothing loads for them.
  std::function<void(std::string_view url)> new_window_requested;
  // Hosts whose top-frame loads may be requested before the decision.
  std::vector<std::string> navigation_hosts;
  // Hosts whose pages in this window may save downloads; none: no downloads.
  std::vector<std::string> download_hosts;
  WebAppRights web_app;
  std::function<void(WindowEvent&)> on_event;
  // Bridge messages of the top document; none: the window has no bridge.
  std::function<void(PageRequest)> on_page_message;
  // The top document was replaced, or its web process ended.
  std::function<void()> on_document_gone;
  // What the window adds to its view; recovery pages come resolved below.
  WindowExtras extras;
  struct LocalPage {
    std::string url;  // on the local origin
    std::string html;
  };
  std::optional<LocalPage> page_stopped;
  std::optional<LocalPage> unreachable;
  // The window's quit key: ends the application as an exit with status 0 does.
  std::function<void()> on_quit;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;
  // All of these run on the event-loop thread.
  virtual void navigate(const std::string& url) = 0;
  virtual void hide() = 0;
  virtual void show() = 0;
  virtual void unminimize() = 0;
  virtual void set_focus() = 0;
  // Brings the window forward as far as `reason` may (see PresentReason).
  virtual void present(PresentReason /*reason*/) {
    unminimize();
    show();
    set_focus();
  }
  // Asks the window to close, as the user's close button would.
  virtual void close() {}
  // Hands a message to the bridge of the top document.
  virtual void send_to_page(const std::string& /*message*/) {}
  // Loads the handler page a document registered for the link's scheme.
  virtual void open_with_page_handler(const std::string& /*link*/) {}
};

// Everything a back end needs to show one tray icon, already checked.
struct TraySpec {
  std::string id;
  Image icon;  // empty for none
  std::vector<MenuEntry> menu;
  bool menu_on_left_click = false;
  std::function<void(const TrayEvent&)> on_event;
  std::function<void(const std::string& item_id)> on_menu;
};

// Removed from the system's tray when destroyed (on the loop thread).
class NativeTray {
 public:
  virtual ~NativeTray() = default;
};

struct PlatformHooks {
  // The command line `main` was given, program name first.
  std::vector<std::string> arguments;
  // Called once, on the loop thread, when the loop has started.
  std::function<void()> started;
  // The system asked the application to end (a termination signal).
  std::function<void(int status)> exit_requested;
  // The application was launched again, without links, while it runs.
  std::function<void()> reopened;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Runs the event loop until quit(); errors when it cannot start.
  virtual Result<void> run(PlatformHooks hooks) = 0;
  virtual void quit() = 0;

  // Runs `work` on the loop thread later; callable from any thread.
  virtual void post(std::function<void()> work) = 0;
  // The same once `delay` has passed; back ends without timers run it at
  // the next turn of the loop.
  virtual void post_after(std::chrono::milliseconds /*delay*/, std::function<void()> work) { post(std::move(work)); }
  virtual bool on_loop_thread() const = 0;

  virtual Result<std::unique_ptr<NativeWindow>> create_window(WindowSpec spec) = 0;

  // The URL of a local asset path, on the back end's local origin.
  virtual std::string local_url(std::string_view path) const = 0;

  // The links the application was started with; none when it was not.
  virtual std::vector<std::string> startup_links() const { return {}; }
  // Links handed to the running application go to `handler`, on the loop
  // thread; an empty handler stops them.
  virtual void on_links(std::function<void(std::vector<std::string>)> /*handler*/) {}

  // Asks the desktop to start the application with the session.
  virtual void request_autostart(std::vector<std::string> /*command_line*/, std::string /*reason*/) {}

  // Called on the loop thread. Back ends without a tray refuse.
  virtual Result<std::unique_ptr<NativeTray>> create_tray(TraySpec) {
    return Error{"this platform has no tray"};
  }
};

}  // namespace casement::detail
