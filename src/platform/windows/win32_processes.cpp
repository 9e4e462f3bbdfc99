/*
 * Starts other programs for the launcher and finds the launcher's own path, behind one shared
 * object without state. A game is started from the path it is given and let go at once; the other
 * two launches first turn a program name into a file with resolve() and then block until the child
 * has ended. Program and arguments become one command line through command_line(), and the
 * captured launch also narrows what the child inherits with InheritList. Failures come back as a
 * Status, an empty optional or false.
 */
#include <memory>

#include "platform/command_line.hpp"
#include "platform/processes.hpp"
#include "platform/windows/win32_text.hpp"

namespace tarnwick::platform {
namespace {

// Sole owner of one kernel handle, closed on each early return. Null and INVALID_HANDLE_VALUE both
// count as empty, because CreateFileW reports failure with the second. Copying is off, since two
// owners would close the same handle twice.
class Handle {
 public:
  Handle() = default;
  explicit Handle(HANDLE h) : h_(h) {}
  ~Handle() { reset(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  void reset(HANDLE h = nullptr) {
    if (h_ != nullptr && h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    h_ = h;
  }
  HANDLE get() const { return h_; }
  // For calls that write a handle through a pointer, such as CreatePipe. It does not close a
  // handle already held, so use it on an empty Handle.
  HANDLE* out() { return &h_; }

 private:
  HANDLE h_ = nullptr;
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

// Limits what the child inherits to exactly `handles` (other inheritable handles of the
// launcher stay out, and no other child keeps our pipe open).
class InheritList {
 public:
  explicit InheritList(std::vector<HANDLE> handles) : handles_(std::move(handles)) {
    SIZE_T size = 0;
    // Called without a buffer, this fails by design and only stores the number of bytes needed in
    // size.
    InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
    storage_ = std::make_unique<char[]>(size);
    list_ = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.get());
    ok_ = InitializeProcThreadAttributeList(list_, 1, 0, &size) &&
          UpdateProcThreadAttribute(list_, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                    handles_.size() * sizeof(HANDLE), nullptr, nullptr);
  }
  ~InheritList() {
    if (list_ != nullptr) DeleteProcThreadAttributeList(list_);
  }
  bool ok() const { return ok_; }
  LPPROC_THREAD_ATTRIBUTE_LIST get() const { return list_; }

 private:
  // The attribute list keeps a pointer to this array instead of copying it, so the array must live
  // until the list is deleted.
  std::vector<HANDLE> handles_;
  std::unique_ptr<char[]> storage_;
  LPPROC_THREAD_ATTRIBUTE_LIST list_ = nullptr;
  bool ok_ = false;
};

std::optional<std::wstring> command_line(const std::wstring& program,
                                         const std::vector<std::string>& args, ArgQuoting quoting) {
  const auto line = build_windows_command_line(win32::narrow_lossy(program), args, quoting);
  if (!line) return std::nullopt;
  return win32::widen(*line);
}

class Win32Processes final : public Processes {
 public:
  // The program is not passed through resolve(): no folder is searched and no ".exe" is added.
  // Success means that the process was created, and says nothing of how it fares later.
  Status start_detached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd) const override {
    const auto wide_program = win32::widen(program);
    const auto wide_cwd = win32::widen(cwd);
    auto line =
        wide_program ? command_line(*wide_program, args, ArgQuoting::Standard) : std::nullopt;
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

  std::optional<std::string> run_captured(const std::string& program,
                                          const std::vector<std::string>& args,
                                          ArgQuoting quoting) const override {
    const auto path = resolve(program);
    if (!path) return std::nullopt;
    auto line = command_line(*path, args, quoting);
    if (!line) return std::nullopt;

    SECURITY_ATTRIBUTES inheritable{sizeof inheritable, nullptr, TRUE};
    Handle read_end, write_end;
    if (!CreatePipe(read_end.out(), write_end.out(), &inheritable, 0)) return std::nullopt;
    // CreatePipe made both ends inheritable; the read end is for this process alone.
    SetHandleInformation(read_end.get(), HANDLE_FLAG_INHERIT, 0);
    // Empty input; the error stream is not looked at.
    Handle null_device(CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable, OPEN_EXISTING,
                                   0, nullptr));
    if (null_device.get() == INVALID_HANDLE_VALUE) return std::nullopt;

    // Handles named here must be inheritable themselves, which is why the pipe and the null device
    // were opened with `inheritable`.
    InheritList inherit({write_end.get(), null_device.get()});
    if (!inherit.ok()) return std::nullopt;
    STARTUPINFOEXW startup{};
    // The size is that of the extended structure, to match EXTENDED_STARTUPINFO_PRESENT; handle
    // inheritance must also be TRUE for the list to work.
    startup.StartupInfo.cb = sizeof startup;
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = null_device.get();
    startup.StartupInfo.hStdOutput = write_end.get();
    startup.StartupInfo.hStdError = null_device.get();
    startup.lpAttributeList = inherit.get();
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(path->c_str(), line->data(), nullptr, nullptr, TRUE,
                        EXTENDED_STARTUPINFO_PRESENT, nullptr, nullptr, &startup.StartupInfo,
                        &info))
      return std::nullopt;
    Handle process(info.hProcess);
    CloseHandle(info.hThread);
    // Only the child may hold the write end now, so the read ends when the child does.
    write_end.reset();
    null_device.reset();

    std::string output;
    char buffer[4096];
    DWORD n = 0;
    // Once the last write end is closed and the pipe is drained, ReadFile fails and the loop ends.
    // The bytes are kept raw, without text conversion.
    while (ReadFile(read_end.get(), buffer, sizeof buffer, &n, nullptr) && n > 0)
      output.append(buffer, n);
    // Wait only after reading: a child that fills the pipe blocks until someone reads, so waiting
    // first could hang both.
    WaitForSingleObject(process.get(), INFINITE);
    return output;
  }

  // True means the program was started and has ended; its exit code is not looked at.
  bool run_hidden(const std::string& program, const std::vector<std::string>& args) const override {
    const auto path = resolve(program);
    if (!path) return false;
    auto line = command_line(*path, args, ArgQuoting::Standard);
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
};

}  // namespace

// Built on the first call, which C++ makes thread-safe, and kept until the program exits, so
// callers may hold the reference.
const Processes& system_processes() {
  static const Win32Processes processes;
  return processes;
}

}  // namespace tarnwick::platform
