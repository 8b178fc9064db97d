#include "router.hpp"

#include "app_state.hpp"
#include "core_commands.hpp"
#include "gate.hpp"
#include "local_origin.hpp"
#include "page_message.hpp"
#include "page_origin.hpp"

#include <casement/url/url.hpp>

#include <exception>

namespace casement::detail {
namespace {

using nlohmann::json;

std::string refusal(const std::string& command) { return "Command " + command + " not allowed by ACL"; }
std::string not_found(const std::string& command) { return "Command " + command + " not found"; }
std::string exiting(const std::string& command) { return "Command " + command + " refused: the application is exiting"; }

// Answers go back on the loop thread, to the document that asked; when the
// application has ended they are dropped. The call counts as under way until
// its answer has been handed on (the sink, and with it the ticket, goes then).
Responder::Sink answer_sink(std::weak_ptr<AppState> weak, std::function<void(std::string)> answer,
                            std::uint64_t id, RunningCalls::Ticket ticket) {
  return [weak = std::move(weak), answer = std::move(answer), id, ticket = std::move(ticket)](
             bool ok, nlohmann::ordered_json value) {
    auto app = weak.lock();
    if (!app) return;
    std::string text = encode_answer(id, ok, value);
    run_on_loop(*app, [answer, text = std::move(text)]() mutable { answer(std::move(text)); });
  };
}

// "plugin:<name>|<command>" -> the plug-in's name and the bare command.
bool split_plugin_command(const std::string& full, std::string& plugin, std::string& command) {
  std::string_view rest = std::string_view(full).substr(std::string_view("plugin:").size());
  std::size_t bar = rest.find('|');
  if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return false;
  plugin = rest.substr(0, bar);
  command = rest.substr(bar + 1);
  return true;
}

bool plugin_takes(AppState& app, const std::string& plugin, CommandCall& call) {
  if (handle_core_command(app, plugin, call)) return true;
  AppHandle handle(app.shared_from_this());
  for (auto& registered : handle.plugins()) {
    if (registered->name() == plugin) return registered->handle(handle, call);
  }
  return false;
}

bool handler_takes(AppState& app, CommandCall& call) {
  if (!is_plugin_command(call.name)) {
    if (!app.command_handler) return false;
    AppHandle handle(app.shared_from_this());
    return app.command_handler(handle, call);
  }
  std::string plugin;
  std::string command;
  if (!split_plugin_command(call.name, plugin, command)) return false;
  call.name = std::move(command);
  return plugin_takes(app, plugin, call);
}

}  // namespace

void route_call(AppState& app, CommandCall& call) {
  const std::string full_name = call.name;
  if (!app.gate->admits(full_name, Caller{call.window_label, call.window_label, call.page})) {
    call.responder.reject(refusal(full_name));
    return;
  }
  // A handler that throws must not take the loop down; its call is answered.
  try {
    if (!handler_takes(app, call)) call.responder.reject(not_found(full_name));
  } catch (const std::exception& error) {
    call.responder.reject("Command " + full_name + " failed: " + error.what());
  } catch (...) {
    call.responder.reject("Command " + full_name + " failed");
  }
}

void receive_page_message(const std::shared_ptr<AppState>& app, const std::string& window_label,
                          PageRequest request) {
  auto decoded = decode_page_call(request.body);
  if (!decoded) {
    request.answer(encode_answer(salvage_call_id(request.body), false, decoded.error().message));
    return;
  }
  PageCall& message = decoded.value();
  // A document whose origin is not the one its address names (an opaque
  // one above all) gets nothing done, whatever its address.
  auto address = url::Url::try_parse(request.url);
  if (!address || !origin_fits(request.origin, *address)) {
    request.answer(encode_answer(message.id, false, refusal(message.command)));
    return;
  }
  auto ticket = app->calls->begin();
  if (!ticket) {
    request.answer(encode_answer(message.id, false, exiting(message.command)));
    return;
  }
  PageContext page = is_local_url(*address) ? PageContext(LocalPage{}) : PageContext(RemotePage{request.url});
  Responder responder(answer_sink(app, std::move(request.answer), message.id, std::move(ticket)),
                      "Command " + message.command + " was not answered");
  CommandCall call{std::move(message.command), std::move(message.args), window_label, std::move(page),
                   std::move(responder)};
  route_call(*app, call);
}

}  // namespace casement::detail
