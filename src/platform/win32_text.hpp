#pragma once
// Windows only (implemented by windows/win32_text.cpp): also for the Windows code of other
// folders, such as the updater's installer start.
//
// UTF-8 at the host's interfaces, UTF-16 at Win32's: the conversions and the error texts.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::platform::win32 {

// Nothing when `utf8` is not valid UTF-8.
std::optional<std::wstring> widen(std::string_view utf8);
// Nothing when `wide` holds an unpaired surrogate (not valid Unicode).
std::optional<std::string> narrow_strict(std::wstring_view wide);
// Unpaired surrogates become U+FFFD.
std::string narrow_lossy(std::wstring_view wide);

// The system's description of an error code, as Windows words it in the user's language,
// followed by " (os error N)". Codes of a system library (WinHTTP's) are worded by that
// library: `messages_from` names its module.
std::string describe_error(DWORD code, HMODULE messages_from = nullptr);

}  // namespace tarnwick::platform::win32
