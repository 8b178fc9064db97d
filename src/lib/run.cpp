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

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace velto {

namespace {

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

// The context is built on a thread of its own with a large stack, and waited for.
casement::Context build_context(const ContextFactory& make_context) {
  std::optional<casement::Result<casement::Context>> built;
  auto started = casement::run_on_thread(context_thread_stack_size, [&] { built.emplace(make_context()); });
  if (!started) fatal("unable to create thread with 8MiB stack: " + started.error().message);
  if (!built || !built->ok()) {
    std::fprintf(stderr, "building the generated application context failed during creation: %s\n",
                 built ? built->error().message.c_str() : "no context");
    std::fflush(stderr);
    std::_Exit(101);
  }
  return std::move(*built).value();
}

casement::Builder assemble() { return assemble(setup_app); }

casement::Builder assemble(casement::SetupStep setup) {
  auto commands = make_command_dispatcher();
  casement::Builder builder;
  builder.plugin(casement::deep_link::init())
      .plugin(casement::notification::init())
      .plugin(casement::opener::Builder().open_js_links_on_click(true).build())
      .plugin(casement::process::init())
      .plugin(casement::shell::init())
      .plugin(casement::store::Builder().build())
      .invoke_handler(std::move(commands.handler))
      // A launch without links while the shell runs is the way back to a
      // hidden window where no tray shows it.
      .on_reopen([](casement::AppHandle& app) { focus_main_window(app); })
      .setup([bind = std::move(commands.bind), setup = std::move(setup)](casement::AppHandle& app) {
        bind(app);
        return setup(app);
      })
      .backend(casement::linux_platform());
  return builder;
}

int exit_status(const casement::Result<int>& result) {
  if (result) return result.value();
  std::fprintf(stderr, "%s\n", result.error().message.c_str());
  std::fflush(stderr);
  return 1;
}

int run_with(const ContextFactory& make_context) {
  auto builder = assemble();
  auto context = build_context(make_context);
  return exit_status(builder.run(std::move(context)));
}

int run() { return run_with(generate_context); }

}  // namespace velto
