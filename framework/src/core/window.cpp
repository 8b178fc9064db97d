/*
 * Gathers a window's settings in a builder, creates the native window from them, and gives the
 * application a handle through which to steer it. Building resolves the first page's URL, puts
 * page scripts in order, wraps the hooks and wires page messages to the router, then hands the
 * finished specification to the platform and registers the window under its label. Later requests
 * through the handle are queued for the event loop, so they may be made before the window has
 * acted on earlier ones. The application's window map and each handle share one state object,
 * while callbacks hold weak references and do nothing once their target is gone.
 */
#include "app_state.hpp"
#include "core_api_script.hpp"  // generated from page_api/core_api.js
#include "router.hpp"

#include <casement/app.hpp>
#include <casement/url/url.hpp>
#include <casement/window.hpp>

namespace casement {

// What the builder collects until build. The hooks stay apart from the spec because they take
// parsed URLs, while the platform's callbacks take text; build wraps them to bridge the two.
struct WindowBuilder::Settings {
  AppHandle app;
  detail::WindowSpec spec;
  WindowUrl url;
  NavigationHook navigation_hook;
  NewWindowHook new_window_hook;
};

// The inner braces fill Settings in the order of its fields, so a field added or moved there must
// be matched here.
WindowBuilder::WindowBuilder(AppHandle app, std::string label, WindowUrl url)
    : settings_(std::make_unique<Settings>(Settings{std::move(app), {}, std::move(url), {}, {}})) {
  settings_->spec.label = std::move(label);
}

// Defaulted here, where Settings is a complete type, because unique_ptr needs that to delete it.
WindowBuilder::~WindowBuilder() = default;

WindowBuilder& WindowBuilder::title(std::string title) {
  settings_->spec.title = std::move(title);
  return *this;
}

WindowBuilder& WindowBuilder::inner_size(int width, int height) {
  settings_->spec.width = width;
  settings_->spec.height = height;
  return *this;
}

WindowBuilder& WindowBuilder::min_inner_size(int width, int height) {
  settings_->spec.min_width = width;
  settings_->spec.min_height = height;
  return *this;
}

WindowBuilder& WindowBuilder::visible(bool visible) {
  settings_->spec.visible = visible;
  return *this;
}

WindowBuilder& WindowBuilder::user_agent(std::string user_agent) {
  settings_->spec.user_agent = std::move(user_agent);
  return *this;
}

// Adds to the list, so repeated calls keep all scripts in call order, whereas the other setters
// replace the earlier value.
WindowBuilder& WindowBuilder::initialization_script(std::string script, ScriptFrames frames) {
  settings_->spec.scripts.push_back({std::move(script), frames});
  return *this;
}

WindowBuilder& WindowBuilder::on_navigation(NavigationHook hook) {
  settings_->navigation_hook = std::move(hook);
  return *this;
}

WindowBuilder& WindowBuilder::on_new_window(NewWindowHook hook) {
  settings_->new_window_hook = std::move(hook);
  return *this;
}

WindowBuilder& WindowBuilder::extras(WindowExtras extras) {
  settings_->spec.extras = std::move(extras);
  return *this;
}

WindowBuilder& WindowBuilder::navigation_hosts(std::vector<std::string> hosts) {
  settings_->spec.navigation_hosts = std::move(hosts);
  return *this;
}

WindowBuilder& WindowBuilder::download_hosts(std::vector<std::string> hosts) {
  settings_->spec.download_hosts = std::move(hosts);
  return *this;
}

WindowBuilder& WindowBuilder::web_app(WebAppRights rights) {
  settings_->spec.web_app = std::move(rights);
  return *this;
}

namespace {

// A local asset gets its URL from the platform. An external URL must parse, and its serialised
// form is used from then on instead of the caller's text.
Result<std::string> first_page_url(const detail::Platform& platform, const WindowUrl& url) {
  if (const auto* local = std::get_if<LocalAsset>(&url)) return platform.local_url(local->path);
  const auto& external = std::get<ExternalUrl>(url).url;
  auto parsed = url::Url::parse(external);
  if (!parsed) return Error{"invalid window URL \"" + external + "\": " + parsed.error().message};
  return parsed.value().href();
}

// A destroyed window is no longer found by its label. Dropped later, on the
// loop, since the back end is still inside the window's own callback.
void forget_window(const std::shared_ptr<detail::WindowState>& window) {
  auto app = window->app.lock();
  if (!app) return;
  // The task holds the window strongly, so its state outlives the callback that is still running,
  // but holds the application weakly.
  app->platform->post([weak = window->app, window] {
    auto alive = weak.lock();
    if (!alive) return;
    std::lock_guard lock(alive->windows_mutex);
    auto found = alive->windows.find(window->label);
    // Comparing the pointer as well as the label keeps an entry that belongs to a different window
    // of the same name.
    if (found != alive->windows.end() && found->second == window) alive->windows.erase(found);
  });
}

// A navigation the engine reports is checked by the hook; a URL that does
// not parse is never followed.
std::function<bool(std::string_view)> navigation_decider(NavigationHook hook) {
  // Without a hook every navigation is allowed and the text is not parsed at all; the parse check
  // applies only when a hook is set.
  if (!hook) return [](std::string_view) { return true; };
  return [hook = std::move(hook)](std::string_view text) {
    auto parsed = url::Url::try_parse(text);
    return parsed && hook(*parsed);
  };
}

// A URL that does not parse is dropped.
std::function<void(std::string_view)> new_window_teller(NewWindowHook hook) {
  if (!hook) return [](std::string_view) {};
  return [hook = std::move(hook)](std::string_view text) {
    if (auto parsed = url::Url::try_parse(text)) hook(*parsed);
  };
}

// With the global page API on, every page gets the framework's API object and
// then the plug-ins' page scripts, in the order the plug-ins were registered,
// before the window's own scripts; in the top frame only, at document start.
std::vector<detail::PageScript> page_api_scripts(const detail::AppState& app) {
  std::vector<detail::PageScript> scripts;
  if (!app.context.config.with_global_page_api) return scripts;
  scripts.push_back({std::string(detail::core_api_script), ScriptFrames::main_frame_only});
  // Held through the whole loop, including the page_script calls, so the plug-in list cannot
  // change while it is walked.
  std::lock_guard lock(app.plugins_mutex);
  for (const auto& plugin : app.plugins) {
    std::string_view script = plugin->page_script();
    if (!script.empty()) scripts.push_back({std::string(script), ScriptFrames::main_frame_only});
  }
  return scripts;
}

// Calls from the window's top document go to the router; when its document
// goes, so do the listeners of its page.
void connect_bridge(detail::WindowSpec& spec, const std::shared_ptr<detail::AppState>& app) {
  // The callbacks copy the label, so it must be set in the spec before this runs. They hold the
  // application weakly so that a window's callbacks do not keep it alive; messages that come after
  // its end are dropped.
  std::weak_ptr<detail::AppState> weak = app;
  spec.on_page_message = [weak, label = spec.label](detail::PageRequest request) {
    if (auto alive = weak.lock()) detail::receive_page_message(alive, label, std::move(request));
  };
  spec.on_document_gone = [weak, label = spec.label] {
    if (auto alive = weak.lock()) alive->events.forget_pages(label);
  };
}

// A recovery page: its URL on the local origin and its text, read once.
Result<std::optional<detail::WindowSpec::LocalPage>> recovery_page(const detail::AppState& app,
                                                                   const std::string& path) {
  // An empty path means no page was configured. That is a success holding an empty optional,
  // distinct from the error for a path that names no asset.
  if (path.empty()) return std::optional<detail::WindowSpec::LocalPage>{};
  auto html = app.context.assets.get(path);
  if (!html) return Error{"recovery page \"" + path + "\" is not a local asset"};
  return std::optional{detail::WindowSpec::LocalPage{app.platform->local_url(path), std::move(*html)}};
}

// Both pages are looked up before either is stored, so a failure leaves the page fields of the
// spec as they were.
Result<void> resolve_recovery_pages(detail::WindowSpec& spec, const std::shared_ptr<detail::AppState>& app) {
  auto stopped = recovery_page(*app, spec.extras.recovery.page_stopped);
  if (!stopped) return stopped.error();
  auto unreachable = recovery_page(*app, spec.extras.recovery.unreachable);
  if (!unreachable) return unreachable.error();
  spec.page_stopped = std::move(stopped).value();
  spec.unreachable = std::move(unreachable).value();
  std::weak_ptr<detail::AppState> weak = app;
  spec.on_quit = [weak] {
    if (auto alive = weak.lock()) detail::exit_app(*alive, 0);
  };
  return {};
}

}  // namespace

namespace detail {

// The window is looked up by label when the work runs, not when it is queued, so a message for a
// window that has gone by then is silently dropped.
void deliver_to_page(AppState& app, const std::string& window, std::string message) {
  std::weak_ptr<AppState> weak = app.shared_from_this();
  auto work = [weak, window, message = std::move(message)] {
    auto alive = weak.lock();
    if (!alive) return;
    std::shared_ptr<WindowState> state;
    {
      // The lock covers only the lookup. The shared pointer copied out keeps the state alive while
      // the message is sent without the lock.
      std::lock_guard lock(alive->windows_mutex);
      auto found = alive->windows.find(window);
      if (found != alive->windows.end()) state = found->second;
    }
    if (state && state->native) state->native->send_to_page(message);
  };
  run_on_loop(app, std::move(work));
}

}  // namespace detail

// Must run on the loop thread. It moves the hooks and the spec out of the settings, so a builder
// serves for one window. Each failure returns before the window is registered, leaving no entry in
// the map.
Result<Window> WindowBuilder::build() {
  auto& app = detail::AppAccess::state(settings_->app);
  auto& platform = *app.platform;
  auto& spec = settings_->spec;
  if (!platform.on_loop_thread()) return Error{"windows are built on the event-loop thread"};

  auto url = first_page_url(platform, settings_->url);
  if (!url) return url.error();
  spec.url = std::move(url.value());

  auto state = std::make_shared<detail::WindowState>();
  // Copied now because the spec, label included, is moved into the platform below.
  state->label = spec.label;
  {
    // The lock is released after this check and taken again to insert. Builds cannot overlap on
    // different threads in between, since all of them must be on the loop thread.
    std::lock_guard lock(app.windows_mutex);
    if (app.windows.contains(spec.label)) {
      return Error{"a window with the label \"" + spec.label + "\" already exists"};
    }
  }

  // Puts the framework's scripts ahead of the window's own. With the page API on, two plug-ins of
  // which one has an empty script, and one window script, the list has three entries: core API,
  // plug-in, window. With it off, only the window's script remains.
  auto scripts = page_api_scripts(app);
  scripts.insert(scripts.end(), std::make_move_iterator(spec.scripts.begin()),
                 std::make_move_iterator(spec.scripts.end()));
  spec.scripts = std::move(scripts);
  connect_bridge(spec, app.shared_from_this());
  if (auto resolved = resolve_recovery_pages(spec, app.shared_from_this()); !resolved) return resolved.error();

  spec.decide_navigation = navigation_decider(std::move(settings_->navigation_hook));
  spec.new_window_requested = new_window_teller(std::move(settings_->new_window_hook));
  // A weak reference, since the state owns the native window that reports these events; a strong
  // one could make the two keep each other alive.
  spec.on_event = [weak = std::weak_ptr(state)](WindowEvent& event) {
    auto window = weak.lock();
    if (!window) return;
    WindowEventHandler handler;
    {
      // The handler is copied under the lock and called outside it, so a handler may itself call
      // on_window_event to install another. A replacement takes effect from the next event.
      std::lock_guard lock(window->handler_mutex);
      handler = window->event_handler;
    }
    if (handler) handler(event);
    // Comes after the handler, so the window can still be found by its label while the handler
    // deals with its destruction.
    if (event.kind() == WindowEventKind::destroyed) forget_window(window);
  };

  auto native = platform.create_window(std::move(spec));
  if (!native) return native.error();
  state->native = std::move(native.value());
  state->app = detail::AppAccess::state(settings_->app).shared_from_this();

  // Registered only once the native window exists, so a lookup by label yields a state whose
  // native pointer is set.
  std::lock_guard lock(app.windows_mutex);
  app.windows.emplace(state->label, state);
  return Window(state);
}

Window::Window(std::shared_ptr<detail::WindowState> state) : state_(std::move(state)) {}

// Returned without a lock because the label is set before the state is shared. The reference lasts
// as long as the state does.
const std::string& Window::label() const { return state_->label; }

void Window::on_window_event(WindowEventHandler handler) {
  std::lock_guard lock(state_->handler_mutex);
  state_->event_handler = std::move(handler);
}

// Returns 0 without registering anything when the application has ended. Otherwise the listener is
// filed under this window's label.
ListenerId Window::listen(std::string event, EventHandler handler) {
  auto app = state_->app.lock();
  if (!app) return 0;
  return app->events.listen(std::move(event), std::move(handler), ListenerOwner{state_->label, false});
}

namespace {

// Carries out a window request on the loop thread; not awaited.
Result<void> request(const std::shared_ptr<detail::WindowState>& window,
                     std::function<void(detail::NativeWindow&)> action) {
  auto app = window->app.lock();
  if (!app) return Error{"the application has ended"};
  AppHandle(app).run_on_loop([window, action = std::move(action)] {
    if (window->native) action(*window->native);
  });
  return {};
}

}  // namespace

// The address is captured as a string of its own, because the caller's Url may be gone by the time
// the loop runs the action.
Result<void> Window::navigate(const url::Url& target) {
  return request(state_, [href = target.href()](detail::NativeWindow& native) { native.navigate(href); });
}

Result<void> Window::hide() {
  return request(state_, [](detail::NativeWindow& native) { native.hide(); });
}

Result<void> Window::show() {
  return request(state_, [](detail::NativeWindow& native) { native.show(); });
}

Result<void> Window::unminimize() {
  return request(state_, [](detail::NativeWindow& native) { native.unminimize(); });
}

// Does not remove the window from the application's map; that follows when the destroyed event
// arrives.
Result<void> Window::close() {
  return request(state_, [](detail::NativeWindow& native) { native.close(); });
}

Result<void> Window::open_with_page_handler(const url::Url& link) {
  return request(state_, [href = link.href()](detail::NativeWindow& native) { native.open_with_page_handler(href); });
}

Result<void> Window::set_focus() {
  return request(state_, [](detail::NativeWindow& native) { native.set_focus(); });
}

Result<void> Window::present(PresentReason reason) {
  return request(state_, [reason](detail::NativeWindow& native) { native.present(reason); });
}

}  // namespace casement
