#include <windows.h>
#if __has_include(<WebView2.h>)
#include <WebView2.h>
#endif

#include <string>

#include "platform/system_facts.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform {

std::string operating_system_description() {
  // GetVersionEx answers what the manifest declares; ntdll's RtlGetVersion the real version.
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto get_version = ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(
                                       GetProcAddress(ntdll, "RtlGetVersion")))
                                 : nullptr;
  if (!get_version || get_version(&info) != 0) return "Windows";
  SYSTEM_INFO system{};
  GetNativeSystemInfo(&system);
  const char* arch = system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? "x64"
                     : system.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_ARM64 ? "arm64"
                                                                                     : "x86";
  return "Windows " + std::to_string(info.dwMajorVersion) + "." +
         std::to_string(info.dwMinorVersion) + "." + std::to_string(info.dwBuildNumber) + " " +
         arch;
}

std::string web_engine_description() {
#if __has_include(<WebView2.h>)
  LPWSTR version = nullptr;
  if (SUCCEEDED(GetAvailableCoreWebView2BrowserVersionString(nullptr, &version)) && version) {
    std::string text = "WebView2 " + narrow_lossy(version);
    CoTaskMemFree(version);
    return text;
  }
  return "WebView2 (no runtime found)";
#else
  return "none (built without the WebView2 SDK)";
#endif
}

}  // namespace tarnwick::platform
