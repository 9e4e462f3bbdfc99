#pragma once
// A plain window that holds controls gets a dialog's keyboard (Tab between them, Enter for
// the default button, Esc for Cancel) when the main loop hands its messages to
// IsDialogMessageW. At most one such window at a time.

#include <windows.h>

namespace tarnwick::platform::win32 {

// Main thread; nullptr when the window goes.
void set_dialog_window(HWND window);

}  // namespace tarnwick::platform::win32
