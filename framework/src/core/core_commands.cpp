/*
 * Answers the commands that pages send to the framework's event, window and app plug-ins.
 * handle_core_command picks a table by plug-in name and dispatches the call to a handler there,
 * which replies through call.responder. Event handlers work on the event bus, window handlers look
 * up the caller's window and act on it on the loop, and app handlers return one value. Page
 * listeners are registered under the window's label, and event_unlisten passes the same label to
 * remove them.
 */
#include "core_commands.hpp"

#include "app_state.hpp"
#include "page_message.hpp"

#include <casement/args.hpp>
#include <casement/command_table.hpp>
#include <casement/framework.hpp>

#include <algorithm>
#include <array>
#include <atomic>

namespace casement::detail {
namespace {

using nlohmann::json;

// Event names: letters, digits, "-", "/", ":" and "_".
bool is_event_name(const std::string& name) {
  // all_of is true for an empty range, so the empty name is refused separately.
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

// The "event" argument, or the invalid-arguments text.
Result<std::string> event_name(const CommandCall& call) {
  // Shared by listen, emit and emit_to, so all three accept the same names and reject with the
  // same text.
  ArgReader reader(call.name, call.args);
  auto name = reader.required_text("event");
  if (!name) return name.error();
  if (!is_event_name(name.value())) {
    return reader.invalid("event", "event names hold only letters, digits, \"-\", \"/\", \":\" and \"_\"");
  }
  return name;
}

std::string payload_text(const CommandCall& call) {
  // Arguments that are not an object are treated like a missing payload: both give the JSON text
  // null.
  auto found = call.args.is_object() ? call.args.find("payload") : call.args.end();
  if (found == call.args.end()) return "null";
  // By default dump throws on malformed UTF-8; with replace, the bad bytes become U+FFFD and the
  // event still goes out.
  return found->dump(-1, ' ', false, json::error_handler_t::replace);
}

void event_listen(AppState& app, CommandCall& call) {
  auto name = event_name(call);
  if (!name) return call.responder.reject(name.error().message);
  auto id = listen_for_page(app, call.window_label, std::move(name).value());
  if (!id) {
    return call.responder.reject(call.name + ": the page holds " + std::to_string(max_page_listeners) +
                                 " listeners already; remove one first");
  }
  // The page needs this id to stop listening: it comes back as "eventId" in event_unlisten.
  call.responder.resolve(*id);
}

void event_unlisten(AppState& app, CommandCall& call) {
  auto id = ArgReader(call.name, call.args).required_id("eventId", "a listener id");
  if (!id) return call.responder.reject(id.error().message);
  // Only the calling window's page listeners: never another window's, nor a native one.
  app.events.unlisten_page(id.value(), call.window_label);
  // No result of the removal is looked at, so the page is not told whether the id matched a
  // listener.
  call.responder.resolve(nullptr);
}

void event_emit(AppState& app, CommandCall& call) {
  auto name = event_name(call);
  if (!name) return call.responder.reject(name.error().message);
  app.events.emit(name.value(), payload_text(call));
  call.responder.resolve(nullptr);
}

void event_emit_to(AppState& app, CommandCall& call) {
  ArgReader reader(call.name, call.args);
  auto target = reader.required_text("target");
  // Turns an empty label into an error, so that the next line rejects missing and empty targets
  // alike.
  if (target && target.value().empty()) target = reader.invalid("target", "expected a window label");
  if (!target) return call.responder.reject(target.error().message);
  auto name = event_name(call);
  if (!name) return call.responder.reject(name.error().message);
  app.events.emit_to(target.value(), name.value(), payload_text(call));
  call.responder.resolve(nullptr);
}

// A request to the calling window, carried out on the loop.
template <void (*action)(NativeWindow&)>
void on_own_window(AppState& app, CommandCall& call) {
  // The shared pointer is copied under the lock and used after its release. run_on_loop is thus
  // called without holding windows_mutex, and the copy in the lambda keeps the WindowState alive
  // until the action has run.
  std::shared_ptr<WindowState> window;
  {
    std::lock_guard lock(app.windows_mutex);
    auto found = app.windows.find(call.window_label);
    if (found != app.windows.end()) window = found->second;
  }
  if (!window) return call.responder.reject("window not found");
  run_on_loop(app, [window] {
    // native is tested on the loop, right before use, because it may be empty by the time the
    // lambda runs.
    if (window->native) action(*window->native);
  });
  // Says only that the request was handed over; the action reports nothing back.
  call.responder.resolve(nullptr);
}

// Taking the getter as a template argument makes each instance a plain function of the CoreCommand
// type, which the constant tables can hold.
template <json (*value)(const AppState&)>
void answer(AppState& app, CommandCall& call) {
  call.responder.resolve(value(app));
}

void close_window(NativeWindow& window) { window.close(); }
void hide_window(NativeWindow& window) { window.hide(); }
void show_window(NativeWindow& window) { window.show(); }
void unminimize_window(NativeWindow& window) { window.unminimize(); }
// A page brings its window forward only as far as a page may.
void focus_window(NativeWindow& window) { window.present(PresentReason::page_request); }

json app_version(const AppState& app) { return app.context.package_info.version.to_string(); }
json app_name(const AppState& app) { return app.context.package_info.name; }
json app_identifier(const AppState& app) { return app.context.config.identifier; }
json framework_version_text(const AppState&) { return std::string(framework_version); }
json always_true(const AppState&) { return true; }

using CoreCommand = void (*)(AppState&, CommandCall&);

// The array size is written out and must change together with the entries, here and in the two
// tables below.
constexpr std::array<NamedCommand<CoreCommand>, 4> event_commands = {{
    {"listen", event_listen},
    {"unlisten", event_unlisten},
    {"emit", event_emit},
    {"emit_to", event_emit_to},
}};

constexpr std::array<NamedCommand<CoreCommand>, 5> window_commands = {{
    {"close", on_own_window<close_window>},
    {"hide", on_own_window<hide_window>},
    {"show", on_own_window<show_window>},
    {"set_focus", on_own_window<focus_window>},
    {"unminimize", on_own_window<unminimize_window>},
}};

constexpr std::array<NamedCommand<CoreCommand>, 5> app_commands = {{
    {"version", answer<app_version>},
    {"name", answer<app_name>},
    {"identifier", answer<app_identifier>},
    {"framework_version", answer<framework_version_text>},
    {"supports_multiple_windows", answer<always_true>},
}};

}  // namespace

// False tells the caller that the call was not handled here, as with any plug-in name other than
// these three.
bool handle_core_command(AppState& app, const std::string& plugin, CommandCall& call) {
  if (plugin == "event") return dispatch(event_commands, app, call);
  if (plugin == "window") return dispatch(window_commands, app, call);
  if (plugin == "app") return dispatch(app_commands, app, call);
  return false;
}

std::optional<ListenerId> listen_for_page(AppState& app, const std::string& window, std::string event) {
  // The id is known only once the listener exists; the handler reads it from here.
  auto id = std::make_shared<std::atomic<ListenerId>>(0);
  // The handler is stored in the app's own event bus, so a shared pointer in it would keep the app
  // alive for good. With a weak one, an event that comes after the app is gone is dropped.
  // shared_from_this needs the app to be owned by a shared_ptr already.
  std::weak_ptr<AppState> weak = app.shared_from_this();
  auto handler = [weak, window, id](const Event& emitted) {
    auto alive = weak.lock();
    if (!alive) return;
    deliver_to_page(*alive, window, encode_page_event(emitted.name, id->load(), emitted.payload));
  };
  // The limit is passed along with the registration instead of being counted beforehand, so no
  // other listener can slip in between a count and the insertion made here.
  auto listening = app.events.listen_within(std::move(event), std::move(handler), ListenerOwner{window, true},
                                            max_page_listeners);
  // When the limit is reached there is no id to store, and event_listen turns the empty result
  // into a rejection.
  if (listening) id->store(*listening);
  return listening;
}

}  // namespace casement::detail
