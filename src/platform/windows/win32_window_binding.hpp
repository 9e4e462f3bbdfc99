#pragma once
// The C++ object behind a Win32 window: passed to CreateWindowExW as its creation
// parameter, kept in the window's user data from WM_NCCREATE on, and read back by the
// window procedure for every later message.

#include <windows.h>

namespace tarnwick::platform::win32 {

// The object bound to `hwnd`, binding it first when `message` is WM_NCCREATE; null for the
// few messages that come before it.
template <class T>
T* bound_object(HWND hwnd, UINT message, LPARAM lparam) {
  if (message == WM_NCCREATE) {
    const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  return reinterpret_cast<T*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

}  // namespace tarnwick::platform::win32
