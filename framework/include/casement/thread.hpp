#pragma once
// Running a piece of work on a thread of its own with a chosen stack size.

#include <casement/result.hpp>

#include <cstddef>
#include <functional>

namespace casement {

// Starts a thread with `stack_size` bytes of stack, runs `work` on it and
// waits for it. Fails only when the thread cannot be created; the error is
// the system's description.
Result<void> run_on_thread(std::size_t stack_size, std::function<void()> work);

}  // namespace casement
