// The shell with two hooks for end-to-end tests:
//   SIGUSR1          focus_main_window, called from a thread other than the loop's;
//   --fail-context   the context constructor fails.

#include "lib/main_window.hpp"
#include "lib/run.hpp"
#include "lib/setup.hpp"
#include "velto/generated_context.hpp"

#include <csignal>
#include <cstring>
#include <thread>

namespace {

void focus_on_signal(casement::AppHandle app) {
  std::thread([app] {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR1);
    for (int received = 0;;) {
      if (sigwait(&signals, &received) == 0) velto::focus_main_window(app);
    }
  }).detach();
}

casement::Result<casement::Context> failing_context() {
  return casement::Error{"context constructor made to fail"};
}

}  // namespace

int main(int argc, char** argv) {
  // Blocked before any thread starts, so only the waiting thread takes it.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGUSR1);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  bool fail_context = argc > 1 && std::strcmp(argv[1], "--fail-context") == 0;
  auto builder = velto::assemble();
  builder.setup([](casement::AppHandle& app) {
    auto result = velto::setup_app(app);
    if (result) focus_on_signal(app);
    return result;
  });
  auto context = velto::build_context(fail_context ? velto::ContextFactory(failing_context)
                                                   : velto::ContextFactory(velto::generate_context));
  auto result = builder.run(std::move(context));
  return result ? 0 : 1;
}
