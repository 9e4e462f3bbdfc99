/*
 * Writes the reason to standard error and flushes it before the message box, which blocks until
 * dismissed; a reason that is not valid UTF-8 gets a fixed text there.
 */
#include <windows.h>

#include <cstdio>

#include "platform/start_refusal.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {

void report_start_refusal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  const std::wstring text = win32::widen(message).value_or(L"Tarnwick cannot start.");
  MessageBoxW(nullptr, text.c_str(), L"Tarnwick", MB_OK | MB_ICONERROR | MB_SETFOREGROUND);
}

}  // namespace tarnwick::platform
