#pragma once
// Running one piece of work on a thread with a stack of a given size, and waiting for it.

#include <cstddef>
#include <functional>

namespace tarnwick {

// False when the thread cannot be created (nothing ran).
bool run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work);

}  // namespace tarnwick
