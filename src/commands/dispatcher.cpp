/*
 * Routes a page's command call by name to the function that carries it out. The table pairs each
 * name with a wrapper that moves the call's arguments into a worker task; the task reads them,
 * runs the command and answers through the responder. A failed read or a standard exception
 * becomes a rejection.
 */
#include "dispatcher.hpp"

#include "args.hpp"
#include "draft_commands.hpp"
#include "network.hpp"
#include "notification_command.hpp"
#include "open_external.hpp"

#include <casement/async_runtime.hpp>
#include <casement/command_table.hpp>

#include <array>
#include <exception>

namespace velto {

namespace {

using casement::AppHandle;
using casement::Responder;
using casement::Result;
using nlohmann::json;

void run_show_notification(const AppHandle& app, const json& args, Responder& responder) {
  auto read = read_show_notification_args(args);
  if (!read) return responder.reject(read.error().message);
  responder.settle(show_notification(app, read.value()));
}

void run_save_offline_draft(const AppHandle& app, const json& args, Responder& responder) {
  auto read = read_save_offline_draft_args(args);
  if (!read) return responder.reject(read.error().message);
  responder.settle(save_offline_draft(app, read.value().payload));
}

void run_list_offline_drafts(const AppHandle& app, const json&, Responder& responder) {
  auto listed = list_offline_drafts(app);
  if (!listed) return responder.reject(listed.error().message);
  // Keeps the fixed key order of the listed payloads on the way to the page.
  responder.resolve_ordered(std::move(listed).value());
}

void run_delete_offline_draft(const AppHandle& app, const json& args, Responder& responder) {
  auto read = read_delete_offline_draft_args(args);
  if (!read) return responder.reject(read.error().message);
  responder.settle(delete_offline_draft(app, read.value().id));
}

void run_get_network_status(const AppHandle&, const json&, Responder& responder) {
  responder.resolve(network_status());
}

void run_open_external_url(const AppHandle& app, const json& args, Responder& responder) {
  auto read = read_open_external_url_args(args);
  if (!read) return responder.reject(read.error().message);
  // Unlike the other commands, this one is handed the responder itself, and nothing is answered
  // here after the call.
  open_external_url(app, read.value(), responder);
}

// Every command runs on a worker: reading and writing drafts touches the disk.
template <void (*run)(const AppHandle&, const json& args, Responder&)>
void on_worker(const AppHandle& app, casement::CommandCall& call) {
  // The task may run after dispatch has returned, so it owns its data and keeps no reference to
  // the call: the arguments are moved out, the handle and responder copied. It is mutable because
  // the command takes the responder by non-const reference.
  casement::spawn([app, args = std::move(call.args), responder = call.responder]() mutable {
    try {
      run(app, args, responder);
    } catch (const std::exception& failure) {
      // Without this, a command that throws would end before giving its answer.
      responder.reject(failure.what());
    }
  });
}

using Command = void (*)(const AppHandle&, casement::CommandCall&);

// Each wrapper is instantiated with its function as a template argument, so the entries are plain
// function pointers and the table can be a compile-time constant. A new command needs a run
// function and a row here, with the array size raised to match.
constexpr std::array<casement::NamedCommand<Command>, 6> commands{{
    {"show_notification", on_worker<run_show_notification>},
    {"save_offline_draft", on_worker<run_save_offline_draft>},
    {"list_offline_drafts", on_worker<run_list_offline_drafts>},
    {"delete_offline_draft", on_worker<run_delete_offline_draft>},
    {"get_network_status", on_worker<run_get_network_status>},
    {"open_external_url", on_worker<run_open_external_url>},
}};

}  // namespace

bool dispatch_command(const AppHandle& app, casement::CommandCall& call) { return casement::dispatch(commands, app, call); }

casement::CommandHandler command_handler() {
  return [](AppHandle& app, casement::CommandCall& call) { return dispatch_command(app, call); };
}

}  // namespace velto
