#include <windows.h>
#include <shobjidl.h>

#include "platform/app_identity.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform {

void set_application_identity(const std::string& app_id) {
  // Every window of the process then groups with the shortcut that carries the same id.
  if (const auto wide = win32::widen(app_id)) SetCurrentProcessExplicitAppUserModelID(wide->c_str());
}

}  // namespace tarnwick::platform
