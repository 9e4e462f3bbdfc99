// The main loop is the thread's Win32 message loop. Work from other threads waits in a
// queue; a message to a hidden message-only window tells the loop to run it, in order.
#include <windows.h>

#include <deque>
#include <mutex>

#include "platform/ui_loop.hpp"
#include "platform/windows/win32_dialog_window.hpp"

namespace tarnwick::platform {
namespace {

constexpr UINT kRunPosted = WM_APP + 1;

std::mutex queue_mutex;
std::deque<std::function<void()>> queue;
HWND courier = nullptr;  // set once by init_ui
HWND dialog = nullptr;   // main thread only

void run_posted() {
  for (;;) {
    std::function<void()> task;
    {
      std::lock_guard lock(queue_mutex);
      if (queue.empty()) return;
      task = std::move(queue.front());
      queue.pop_front();
    }
    task();
  }
}

LRESULT CALLBACK courier_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kRunPosted) {
    run_posted();
    return 0;
  }
  return DefWindowProcW(hwnd, message, wparam, lparam);
}

}  // namespace

std::optional<std::string> init_ui() {
  // The web view and the system dialogs need a single-threaded apartment on this thread.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  if (com == RPC_E_CHANGED_MODE)
    return std::string("the main thread is not a single-threaded apartment (COM)");
  if (FAILED(com)) return std::string("cannot initialise COM on the main thread");
  // Per-monitor DPI awareness comes from the executable's manifest (src/app/windows).
  WNDCLASSW cls{};
  cls.lpfnWndProc = courier_proc;
  cls.hInstance = GetModuleHandleW(nullptr);
  cls.lpszClassName = L"TarnwickCourier";
  RegisterClassW(&cls);
  HWND window = CreateWindowExW(0, cls.lpszClassName, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                cls.hInstance, nullptr);
  if (window == nullptr) return std::string("cannot create the main loop's message window");
  std::lock_guard lock(queue_mutex);
  courier = window;
  // Work posted before the loop existed runs first.
  if (!queue.empty()) PostMessageW(courier, kRunPosted, 0, 0);
  return std::nullopt;
}

void run_ui_loop() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (dialog != nullptr && IsDialogMessageW(dialog, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

void win32::set_dialog_window(HWND window) { dialog = window; }

void quit_ui_loop() { PostQuitMessage(0); }

void post_to_ui(std::function<void()> task) {
  std::lock_guard lock(queue_mutex);
  queue.push_back(std::move(task));
  if (courier != nullptr) PostMessageW(courier, kRunPosted, 0, 0);
}

}  // namespace tarnwick::platform
