#include "core_commands.hpp"

#include "app_state.hpp"
#include "page_message.hpp"

#include <casement/args.hpp>
#include <casement/framework.hpp>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>

namespace casement::detail {
namespace {

using nlohmann::json;
using CoreCommand = std::function<void(AppState&, CommandCall&)>;

std::string invalid_args(const CommandCall& call, std::string_view key, std::string_view problem) {
  return casement::invalid_args(call.name, key, problem);
}

// Event names: letters, digits, "-", "/", ":" and "_".
bool is_event_name(const std::string& name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
           c == ':' || c == '_';
  });
}

// The "event" argument; on a problem the call is refused and nothing returned.
const std::string* event_name(CommandCall& call) {
  auto found = call.args.find("event");
  if (found == call.args.end() || !found->is_string()) {
    call.responder.reject(invalid_args(call, "event", "expected an event name"));
    return nullptr;
  }
  const auto& name = found->get_ref<const std::string&>();
  if (!is_event_name(name)) {
    call.responder.reject(invalid_args(call, "event",
                                       "event names hold only letters, digits, \"-\", \"/\", \":\" and \"_\""));
    return nullptr;
  }
  return &name;
}

std::string payload_text(const CommandCall& call) {
  auto found = call.args.find("payload");
  if (found == call.args.end()) return "null";
  return found->dump(-1, ' ', false, json::error_handler_t::replace);
}

void event_listen(AppState& app, CommandCall& call) {
  const std::string* name = event_name(call);
  if (!name) return;
  auto id = listen_for_page(app, call.window_label, *name);
  if (!id) {
    call.responder.reject(call.name + ": the page holds " + std::to_string(max_page_listeners) +
                          " listeners already; remove one first");
    return;
  }
  call.responder.resolve(*id);
}

void event_unlisten(AppState& app, CommandCall& call) {
  auto id = call.args.find("eventId");
  if (id == call.args.end() || !id->is_number_unsigned()) {
    call.responder.reject(invalid_args(call, "eventId", "expected a listener id"));
    return;
  }
  // Only the calling window's page listeners: never another window's, nor a native one.
  app.events.unlisten_page(id->get<ListenerId>(), call.window_label);
  call.responder.resolve(nullptr);
}

void event_emit(AppState& app, CommandCall& call) {
  const std::string* name = event_name(call);
  if (!name) return;
  app.events.emit(*name, payload_text(call));
  call.responder.resolve(nullptr);
}

void event_emit_to(AppState& app, CommandCall& call) {
  auto target = call.args.find("target");
  if (target == call.args.end() || !target->is_string() || target->get_ref<const std::string&>().empty()) {
    call.responder.reject(invalid_args(call, "target", "expected a window label"));
    return;
  }
  const std::string* name = event_name(call);
  if (!name) return;
  app.events.emit_to(target->get<std::string>(), *name, payload_text(call));
  call.responder.resolve(nullptr);
}

// A request to the calling window, carried out on the loop.
CoreCommand on_own_window(std::function<void(NativeWindow&)> action) {
  return [action](AppState& app, CommandCall& call) {
    std::shared_ptr<WindowState> window;
    {
      std::lock_guard lock(app.windows_mutex);
      auto found = app.windows.find(call.window_label);
      if (found != app.windows.end()) window = found->second;
    }
    if (!window) {
      call.responder.reject("window not found");
      return;
    }
    auto work = [window, action] {
      if (window->native) action(*window->native);
    };
    run_on_loop(app, work);
    call.responder.resolve(nullptr);
  };
}

CoreCommand answer_with(json (*value)(const AppState&)) {
  return [value](AppState& app, CommandCall& call) { call.responder.resolve(value(app)); };
}

const std::map<std::string, CoreCommand, std::less<>>& core_commands() {
  static const std::map<std::string, CoreCommand, std::less<>> commands = {
      {"event|listen", event_listen},
      {"event|unlisten", event_unlisten},
      {"event|emit", event_emit},
      {"event|emit_to", event_emit_to},
      {"window|close", on_own_window(&NativeWindow::close)},
      {"window|hide", on_own_window(&NativeWindow::hide)},
      {"window|show", on_own_window(&NativeWindow::show)},
      // A page brings its window forward only as far as a page may.
      {"window|set_focus", on_own_window([](NativeWindow& w) { w.present(PresentReason::page_request); })},
      {"window|unminimize", on_own_window(&NativeWindow::unminimize)},
      {"app|version", answer_with([](const AppState& app) { return json(app.context.package_info.version.to_string()); })},
      {"app|name", answer_with([](const AppState& app) { return json(app.context.package_info.name); })},
      {"app|identifier", answer_with([](const AppState& app) { return json(app.context.config.identifier); })},
      {"app|framework_version", answer_with([](const AppState&) { return json(std::string(framework_version)); })},
      {"app|supports_multiple_windows", answer_with([](const AppState&) { return json(true); })},
  };
  return commands;
}

}  // namespace

bool handle_core_command(AppState& app, const std::string& plugin, CommandCall& call) {
  const auto& commands = core_commands();
  auto found = commands.find(plugin + "|" + call.name);
  if (found == commands.end()) return false;
  found->second(app, call);
  return true;
}

std::optional<ListenerId> listen_for_page(AppState& app, const std::string& window, std::string event) {
  // The id is known only once the listener exists; the handler reads it from here.
  auto id = std::make_shared<std::atomic<ListenerId>>(0);
  std::weak_ptr<AppState> weak = app.shared_from_this();
  auto handler = [weak, window, id](const Event& emitted) {
    auto alive = weak.lock();
    if (!alive) return;
    deliver_to_page(*alive, window, encode_page_event(emitted.name, id->load(), emitted.payload));
  };
  auto listening = app.events.listen_within(std::move(event), std::move(handler), ListenerOwner{window, true},
                                            max_page_listeners);
  if (listening) id->store(*listening);
  return listening;
}

}  // namespace casement::detail
