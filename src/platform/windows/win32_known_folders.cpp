/*
 * Asks the shell for the user's local application data folder and returns it as UTF-8, or nothing
 * when the call fails or the path does not convert strictly.
 */
#include "platform/windows/win32_known_folders.hpp"

#include <windows.h>
#include <knownfolders.h>
#include <shlobj.h>

#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform::win32 {

std::optional<std::string> local_app_data_folder() {
  PWSTR path = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_DEFAULT, nullptr, &path);
  std::optional<std::string> folder;
  if (SUCCEEDED(hr) && path != nullptr) folder = narrow_strict(path);
  // Freed on failure too, as the shell asks.
  CoTaskMemFree(path);
  return folder;
}

}  // namespace tarnwick::platform::win32
