#pragma once
// The name the desktop groups the launcher's window under: the window manager class on
// Linux (matched by the desktop entry's StartupWMClass), the application user-model id on
// Windows (carried by the Start-menu shortcut). Set once, before any window exists.

#include <string>

namespace tarnwick::platform {

void set_application_identity(const std::string& app_id);

}  // namespace tarnwick::platform
