/*
 * Runs a function on a new POSIX thread with a chosen stack size and blocks the caller until it
 * returns.
 */
#include <casement/thread.hpp>

#include <pthread.h>

#include <cstring>
#include <memory>

namespace casement {

namespace {

void* run_work(void* raw) {
  std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(raw));
  (*work)();
  return nullptr;
}

Error system_error(int code) { return Error{std::strerror(code)}; }

}  // namespace

Result<void> run_on_thread(std::size_t stack_size, std::function<void()> work) {
  pthread_attr_t attributes;
  if (int code = pthread_attr_init(&attributes); code != 0) return system_error(code);
  int code = pthread_attr_setstacksize(&attributes, stack_size);
  // Ownership stays here until pthread_create succeeds, so a failure frees the function; after
  // success the unique_ptr in run_work deletes it, and release() prevents a second delete.
  auto owned = std::make_unique<std::function<void()>>(std::move(work));
  pthread_t thread{};
  if (code == 0) code = pthread_create(&thread, &attributes, run_work, owned.get());
  pthread_attr_destroy(&attributes);
  if (code != 0) return system_error(code);
  owned.release();  // the thread owns it now
  pthread_join(thread, nullptr);
  return {};
}

}  // namespace casement
