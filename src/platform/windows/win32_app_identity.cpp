#include <windows.h>
#include <shobjidl.h>

#include "platform/app_identity.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {

Status set_application_identity(const std::string& app_id) {
  // Every window of the process then groups with the shortcut that carries the same id.
  const auto wide = win32::widen(app_id);
  if (!wide) return Status::fail("the application id is not valid text");
  const HRESULT hr = SetCurrentProcessExplicitAppUserModelID(wide->c_str());
  if (FAILED(hr))
    return Status::fail("the system refused the application id: " +
                        win32::describe_error(static_cast<DWORD>(hr)));
  return ok_status();
}

}  // namespace tarnwick::platform
