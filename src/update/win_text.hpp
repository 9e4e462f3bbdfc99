#pragma once
// UTF-8 inside the updater, UTF-16 at Win32's door.
#ifdef _WIN32

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::update {

std::optional<std::wstring> widen(std::string_view utf8);
std::string narrow(std::wstring_view wide);
std::string describe_win32_error(DWORD code);
// One argument as CommandLineToArgvW reads it back.
std::wstring quote_argument(std::wstring_view arg);

}  // namespace tarnwick::update

#endif
