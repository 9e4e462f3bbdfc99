#pragma once
// The name the desktop groups the launcher's window under: the window manager class on
// Linux (matched by the desktop entry's StartupWMClass), the application user-model id on
// Windows (carried by the Start-menu shortcut). Set once, before any window exists.

#include <string>

#include "platform/result.hpp"

namespace tarnwick::platform {

// Fails, saying why, when the system refused; the launcher runs on either way.
Status set_application_identity(const std::string& app_id);

}  // namespace tarnwick::platform
