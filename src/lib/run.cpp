/*
 * Takes the application from its command line to a RunEnd. run_with works in stages: it builds the
 * context, prepares the shell's parts from it, assembles the builder and runs it. A failure in the
 * first two stages returns at once with its own status and message, so the event loop never
 * starts.
 */
#include "run.hpp"

#include "app_constants.hpp"
#include "main_window.hpp"
#include "setup.hpp"
#include "velto/generated_context.hpp"

#include "../commands/dispatcher.hpp"

#include <casement/app.hpp>
#include <casement/linux.hpp>
#include <casement/thread.hpp>
#include <deep-link/deep_link.hpp>
#include <notification/notification.hpp>
#include <opener/opener.hpp>
#include <process/process.hpp>
#include <shell/shell.hpp>
#include <store/store.hpp>

#include <optional>
#include <string>

namespace velto {

// The context is built on a thread of its own with a large stack, and waited for.
std::variant<casement::Context, RunEnd> build_context(const ContextFactory& make_context) {
  std::optional<casement::Result<casement::Context>> built;
  // The other thread writes into `built` through a reference to this frame, so this function must
  // not go on before that thread has finished.
  auto started = casement::run_on_thread(context_thread_stack_size, [&] { built.emplace(make_context()); });
  if (!started) return RunEnd{1, "unable to create thread with 8MiB stack: " + started.error().message};
  // An empty `built` means the thread ended without storing a result; it is reported like a failed
  // constructor, with a fixed text in place of the error.
  if (!built || !built->ok()) {
    return RunEnd{101, "building the generated application context failed during creation: " +
                           (built ? built->error().message : std::string("no context"))};
  }
  return std::move(*built).value();
}

casement::Builder assemble(ShellParts parts) {
  // The lambda owns the parts, so they live as long as the setup step does; setup_app only borrows
  // them.
  return assemble([parts = std::move(parts)](casement::AppHandle& app) { return setup_app(app, parts); });
}

casement::Builder assemble(casement::SetupStep setup) {
  casement::Builder builder;
  builder.plugin(casement::deep_link::init())
      .plugin(casement::notification::init())
      .plugin(casement::opener::Builder().open_js_links_on_click(true).build())
      .plugin(casement::process::init())
      .plugin(casement::shell::init())
      .plugin(casement::store::Builder().build())
      .invoke_handler(command_handler())
      // A launch without links while the shell runs is the way back to a
      // hidden window where no tray shows it.
      .on_reopen([](casement::AppHandle& app) { focus_main_window(app); })
      .setup(std::move(setup))
      .backend(casement::linux_platform());
  return builder;
}

RunEnd run_end(const casement::Result<int>& result, bool restart_requested) {
  if (result) return RunEnd{result.value(), {}, restart_requested};
  // A failed run leaves `restart` false even if a restart was requested.
  return RunEnd{1, result.error().message};
}

RunEnd run_with(const ContextFactory& make_context, std::vector<std::string> arguments) {
  auto built = build_context(make_context);
  if (auto* end = std::get_if<RunEnd>(&built)) return *end;
  auto& context = std::get<casement::Context>(built);
  // The context and the arguments are both read here, before each is moved into the builder below.
  auto parts = prepare_shell(context, arguments);
  if (!parts) return RunEnd{1, parts.error().message};
  auto builder = assemble(std::move(parts).value());
  builder.arguments(std::move(arguments));
  auto result = builder.run(std::move(context));
  // The restart flag is read only after run has returned, so a request made while the loop was
  // running is seen.
  return run_end(result, builder.restart_requested());
}

RunEnd run(std::vector<std::string> arguments) { return run_with(generate_context, std::move(arguments)); }

}  // namespace velto
