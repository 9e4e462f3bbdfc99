/*
 * Builds one-line descriptions of the Windows version and of the WebView2 runtime. Both look their
 * system function up at run time, so a missing export or DLL gives a plainer text instead of a
 * failed start. The two functions share no state and can be called in either order.
 */
#include <windows.h>
#if __has_include(<WebView2.h>)
#include <WebView2.h>
#endif

#include <string>

#include "platform/system_facts.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {

std::string operating_system_description() {
  // GetVersionEx answers what the manifest declares; ntdll's RtlGetVersion the real version.
  using RtlGetVersion = LONG(WINAPI*)(OSVERSIONINFOW*);
  OSVERSIONINFOW info{};
  // RtlGetVersion reads this size to know which structure it was given, so it must be set before
  // the call.
  info.dwOSVersionInfoSize = sizeof info;
  const HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  const auto get_version = ntdll ? reinterpret_cast<RtlGetVersion>(reinterpret_cast<void*>(
                                       GetProcAddress(ntdll, "RtlGetVersion")))
                                 : nullptr;
  // Zero is the success status; on any other answer the numbers in info are not used.
  if (!get_version || get_version(&info) != 0) return "Windows";
  SYSTEM_INFO system{};
  // Asks for the machine's own architecture, which GetSystemInfo can hide from a 32-bit process on
  // 64-bit Windows.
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
  // From the loader beside the executable, as the window loads it (wv2_window.cpp).
  using GetVersion = decltype(&GetAvailableCoreWebView2BrowserVersionString);
  const HMODULE loader =
      LoadLibraryExW(L"WebView2Loader.dll", nullptr, LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  if (loader == nullptr) return "WebView2 (WebView2Loader.dll missing)";
  const auto get_version = reinterpret_cast<GetVersion>(reinterpret_cast<void (*)()>(
      GetProcAddress(loader, "GetAvailableCoreWebView2BrowserVersionString")));
  LPWSTR version = nullptr;
  std::string text = "WebView2 (no runtime found)";
  // A null folder asks for the installed runtime. The text set above stays when the export is
  // missing, the call fails or no version comes back.
  if (get_version && SUCCEEDED(get_version(nullptr, &version)) && version) {
    text = "WebView2 " + win32::narrow_lossy(version);
    CoTaskMemFree(version);
  }
  return text;
#else
  return "none (built without the WebView2 SDK)";
#endif
}

}  // namespace tarnwick::platform
