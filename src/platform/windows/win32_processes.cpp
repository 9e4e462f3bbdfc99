#include <windows.h>
#include <tlhelp32.h>

#include "platform/command_line.hpp"
#include "platform/processes.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

// Closes the handle it was given, a failed INVALID_HANDLE_VALUE excepted.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  HANDLE get() const { return h_; }

 private:
  HANDLE h_;
};

// A folder does not count: a directory named cmd.exe on PATH is passed over and the search goes
// on.
bool is_file(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A bare program name is looked for in the system folder, then in the absolute folders of
// PATH; never in the working or the launcher's folder, where a planted cmd.exe would run.
std::optional<std::wstring> resolve(const std::string& program) {
  auto wide = win32::widen(program);
  if (!wide || wide->empty()) return std::nullopt;
  // A name with a separator or a colon is already a path: it is returned as given, without
  // checking that the file exists.
  if (wide->find_first_of(L"\\/:") != std::wstring::npos) return wide;
  // Any dot counts as an extension: "cmd" becomes "cmd.exe", while "tool.bat" stays as it is.
  if (wide->find(L'.') == std::wstring::npos) *wide += L".exe";

  wchar_t system[MAX_PATH];
  const UINT n = GetSystemDirectoryW(system, MAX_PATH);
  if (n > 0 && n < MAX_PATH) {
    const std::wstring candidate = std::wstring(system, n) + L"\\" + *wide;
    if (is_file(candidate)) return candidate;
  }
  std::wstring path(32768, L'\0');
  const DWORD len = GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size()));
  // On success the length leaves out the terminator. A missing PATH gives 0, and a buffer too
  // small gives the size needed, which is not below path.size(); both end as an empty text, so the
  // loop is skipped.
  path.resize(len < path.size() ? len : 0);
  std::size_t start = 0;
  // For C:\Tools;;bin the first part ends at 8 and start moves to 9; the empty part and the
  // relative "bin" are then skipped. Without a further semicolon, end is the text's size and start
  // lands past it, which ends the loop.
  while (start < path.size()) {
    std::size_t end = path.find(L';', start);
    if (end == std::wstring::npos) end = path.size();
    std::wstring dir = path.substr(start, end - start);
    start = end + 1;
    if (dir.size() >= 2 && dir.front() == L'"' && dir.back() == L'"')
      dir = dir.substr(1, dir.size() - 2);
    // "C:" and "C:bin" depend on the drive's current folder and "\bin" on the current drive, so
    // they fail this test; C:\Tools and \\server\share pass.
    const bool absolute =
        (dir.size() >= 3 && dir[1] == L':' && (dir[2] == L'\\' || dir[2] == L'/')) ||
        dir.starts_with(L"\\\\");
    if (!absolute) continue;
    const std::wstring candidate = dir + (dir.back() == L'\\' ? L"" : L"\\") + *wide;
    if (is_file(candidate)) return candidate;
  }
  return std::nullopt;
}

std::optional<std::wstring> command_line(const std::wstring& program,
                                         const std::vector<std::string>& args) {
  const auto line = build_windows_command_line(win32::narrow_lossy(program), args);
  if (!line) return std::nullopt;
  return win32::widen(*line);
}

class Win32Processes final : public Processes {
 public:
  Status start_detached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd) const override {
    const auto wide_program = win32::widen(program);
    const auto wide_cwd = win32::widen(cwd);
    auto line = wide_program ? command_line(*wide_program, args) : std::nullopt;
    // NUL or broken text: the system's own word for an argument it cannot take.
    if (!line || !wide_cwd) return Status::fail(win32::describe_error(ERROR_INVALID_PARAMETER));

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    // An empty folder text means the launcher's own working folder.
    if (!CreateProcessW(wide_program->c_str(), line->data(), nullptr, nullptr, FALSE, 0, nullptr,
                        wide_cwd->empty() ? nullptr : wide_cwd->c_str(), &startup, &info))
      return Status::fail(win32::describe_error(GetLastError()));
    // The game lives on its own: nothing of it is kept.
    CloseHandle(info.hThread);
    CloseHandle(info.hProcess);
    return ok_status();
  }

  bool run_hidden(const std::string& program, const std::vector<std::string>& args) const override {
    const auto path = resolve(program);
    if (!path) return false;
    auto line = command_line(*path, args);
    if (!line) return false;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path->c_str(), line->data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW,
                        nullptr, nullptr, &startup, &info))
      return false;
    CloseHandle(info.hThread);
    WaitForSingleObject(info.hProcess, INFINITE);
    CloseHandle(info.hProcess);
    return true;
  }

  std::optional<std::string> current_executable() const override {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
      const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
      if (n == 0) return std::nullopt;
      // A truncated path returns the full buffer size, so only a smaller n is a complete path. The
      // buffer doubles from 260 up to 33280, the first size past the 32768 limit, before giving
      // up.
      if (n < buffer.size()) return win32::narrow_lossy(std::wstring_view(buffer.data(), n));
      if (buffer.size() >= 32768) return std::nullopt;
      buffer.resize(buffer.size() * 2);
    }
  }

  // https://learn.microsoft.com/windows/win32/toolhelp/taking-a-snapshot-and-viewing-processes
  std::optional<std::vector<std::string>> running_image_names() const override {
    Handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    if (snapshot.get() == INVALID_HANDLE_VALUE) return std::nullopt;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    std::vector<std::string> names;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
      names.push_back(win32::narrow_lossy(entry.szExeFile));
    // The walk ends with ERROR_NO_MORE_FILES; anything else left the list unread.
    if (GetLastError() != ERROR_NO_MORE_FILES) return std::nullopt;
    return names;
  }
};

}  // namespace

// Built on the first call, which C++ makes thread-safe, and kept until the program exits, so
// callers may hold the reference.
const Processes& system_processes() {
  static const Win32Processes processes;
  return processes;
}

}  // namespace tarnwick::platform
