/*
 * Converts between UTF-8 and Windows' UTF-16, and turns system error codes into readable text.
 * Each conversion calls the API twice, first for the length and then to fill a string of exactly
 * that size. Invalid input either gives no value (widen, narrow_strict) or is replaced
 * (narrow_lossy), which is why error texts go through the lossy form.
 */
#include "platform/win32_text.hpp"

namespace tarnwick::platform::win32 {

std::optional<std::wstring> widen(std::string_view utf8) {
  // The API reports a zero length as an error, so empty text is answered here and stays distinct
  // from invalid text.
  if (utf8.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                    static_cast<int>(utf8.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                      out.data(), n);
  return out;
}

namespace {

std::optional<std::string> narrow(std::wstring_view wide, DWORD flags) {
  if (wide.empty()) return std::string();
  const int n = WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()),
                                    nullptr, 0, nullptr, nullptr);
  if (n <= 0) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                      nullptr, nullptr);
  return out;
}

}  // namespace

std::optional<std::string> narrow_strict(std::wstring_view wide) {
  return narrow(wide, WC_ERR_INVALID_CHARS);
}

// With no flags, an unpaired surrogate becomes U+FFFD instead of failing the whole conversion.
std::string narrow_lossy(std::wstring_view wide) { return narrow(wide, 0).value_or(std::string()); }

std::string describe_error(DWORD code, HMODULE messages_from) {
  const auto format = [code](DWORD source, HMODULE module, wchar_t** buffer) {
    // The inserts are ignored because no arguments are passed to fill placeholders such as %1.
    return FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | source | FORMAT_MESSAGE_FROM_SYSTEM |
                              FORMAT_MESSAGE_IGNORE_INSERTS,
                          module, code, 0, reinterpret_cast<wchar_t*>(buffer), 0, nullptr);
  };
  wchar_t* buffer = nullptr;
  DWORD n =
      messages_from != nullptr ? format(FORMAT_MESSAGE_FROM_HMODULE, messages_from, &buffer) : 0;
  // Without a module, or when that lookup finds nothing, the system's own table is tried.
  if (n == 0) n = format(0, nullptr, &buffer);
  std::wstring text =
      n > 0 && buffer != nullptr ? std::wstring(buffer, n) : std::wstring(L"Unknown error");
  if (buffer != nullptr) LocalFree(buffer);
  // System messages end in a line break: code 5, "Access is denied.\r\n", becomes "Access is
  // denied. (os error 5)".
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n' || text.back() == L' '))
    text.pop_back();
  return narrow_lossy(text) + " (os error " + std::to_string(code) + ")";
}

}  // namespace tarnwick::platform::win32
