#ifdef _WIN32

#include <windows.h>

#include "update/install.hpp"
#include "update/win_text.hpp"

namespace tarnwick::update {

std::optional<std::wstring> widen(std::string_view utf8) {
  if (utf8.empty()) return std::wstring();
  int n =
      MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), nullptr, 0);
  if (n <= 0) return std::nullopt;
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), int(utf8.size()), out.data(), n);
  return out;
}

std::string narrow(std::wstring_view wide) {
  if (wide.empty()) return {};
  int n =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(size_t(n > 0 ? n : 0), '\0');
  if (n > 0)
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), out.data(), n, nullptr, nullptr);
  return out;
}

std::string describe_win32_error(DWORD code) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  if (n == 0)
    n = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n ? narrow(std::wstring_view(text, n)) : std::string();
  if (text) LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' || message.back() == ' '))
    message.pop_back();
  return message + (message.empty() ? "" : " ") + "(os error " + std::to_string(code) + ")";
}

std::wstring quote_argument(std::wstring_view arg) {
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring_view::npos)
    return std::wstring(arg);
  std::wstring out = L"\"";
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes count double only in front of a quote, which itself needs one more.
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    out += c;
    backslashes = 0;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

Status install_executable(const std::filesystem::path&, const std::filesystem::path&) {
  return Status::fail("on Windows the update is installed by its installer");
}

Status start_installer(const std::filesystem::path& installer,
                       const std::vector<std::string>& arguments) {
  std::wstring command = quote_argument(installer.wstring());
  // The installer waits for this launcher to end before it replaces its file and starts the new
  // one.
  command += L" /WAITPID=" + std::to_wstring(GetCurrentProcessId());
  for (const auto& arg : arguments) {
    auto wide = widen(arg);
    if (!wide || wide->find(L'\0') != std::wstring::npos)
      return Status::fail("an installer argument is not valid text");
    command += L' ';
    command += quote_argument(*wide);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The installer outlives this process: it replaces the launcher and starts the new version.
  if (!CreateProcessW(installer.wstring().c_str(), command.data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &process))
    return Status::fail("the update installer could not be started: " +
                        describe_win32_error(GetLastError()));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok_status();
}

std::filesystem::path running_executable() {
  std::wstring path(MAX_PATH, L'\0');
  while (true) {
    DWORD n = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      return std::filesystem::path(path);
    }
    path.resize(path.size() * 2);
  }
}

Status restart_into(const std::filesystem::path& executable) {
  std::wstring command = quote_argument(executable.wstring());
  int argc = 0;
  if (wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    for (int i = 1; i < argc; ++i) command += L' ' + quote_argument(argv[i]);
    LocalFree(argv);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable.wstring().c_str(), command.data(), nullptr, nullptr, FALSE, 0,
                      nullptr, nullptr, &startup, &process))
    return Status::fail("the launcher could not restart: " + describe_win32_error(GetLastError()));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  ExitProcess(0);
}

}  // namespace tarnwick::update

#endif
