#include <windows.h>
#include <shellapi.h>

#include "platform/shell_open.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {

Status shell_open(const std::string& url) {
  const auto wide = win32::widen(url);
  if (!wide || wide->empty()) return Status::fail("the address is not valid text");
  // ShellExecute may use COM (the handler can be a shell extension); each caller's thread
  // gets its own apartment for the call.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = wide->c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool ok = ShellExecuteExW(&info);
  const DWORD error = ok ? ERROR_SUCCESS : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!ok)
    return Status::fail("the system could not open the address: " + win32::describe_error(error));
  return ok_status();
}

}  // namespace tarnwick::platform
