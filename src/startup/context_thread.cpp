/*
 * Runs a callable on a new thread and blocks until it ends, through Win32 or POSIX threads.
 * Because the caller waits, the thread can borrow `work` by address from this stack frame.
 */
#include "startup/context_thread.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace tarnwick {

#ifdef _WIN32

bool run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  // Without STACK_SIZE_PARAM_IS_A_RESERVATION the size would set the memory committed at the
  // start, not the reserved stack.
  HANDLE thread = CreateThread(
      nullptr, stack_bytes,
      [](LPVOID data) -> DWORD {
        (*static_cast<std::function<void()>*>(data))();
        return 0;
      },
      &work, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (!thread) return false;
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return true;
}

#else

bool run_on_thread_with_stack(std::size_t stack_bytes, std::function<void()> work) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  // A size the system rejects leaves ok false, so no thread is created.
  bool ok = pthread_attr_setstacksize(&attr, stack_bytes) == 0;
  pthread_t thread{};
  ok = ok && pthread_create(
                 &thread, &attr,
                 [](void* data) -> void* {
                   (*static_cast<std::function<void()>*>(data))();
                   return nullptr;
                 },
                 &work) == 0;
  pthread_attr_destroy(&attr);
  if (!ok) return false;
  pthread_join(thread, nullptr);
  return true;
}

#endif

}  // namespace tarnwick
