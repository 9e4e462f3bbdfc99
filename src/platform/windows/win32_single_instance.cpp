// Single instance on Windows: a named mutex decides who is first; the first start serves a
// named pipe on which later starts hand over their command line. Both names carry the
// user's SID and both objects admit only that user, so two users of one machine each have
// their own launcher and no one else can speak on the pipe. Pipe names are machine-wide, so
// the server keeps an instance of its pipe at all times (no one else can then create one:
// that takes the access its descriptor gives this user alone), and a later start checks
// that the pipe's server runs as its own user before it says anything.
#include <windows.h>
#include <sddl.h>

#include <functional>
#include <optional>
#include <thread>

#include "platform/single_instance.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {
namespace {

// How long a later start waits on the holder, from reaching its pipe to its answer.
constexpr ULONGLONG kHandoverMs =
    std::chrono::duration_cast<std::chrono::milliseconds>(kHandoverTimeout).count();

// The user a process runs as, as a SID in text form: nothing when its token cannot be read
// (another user's process, or one that has ended).
std::optional<std::wstring> process_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!OpenProcessToken(process, TOKEN_QUERY, &token)) return std::nullopt;
  DWORD size = 0;
  GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::string buffer(size, '\0');
  std::optional<std::wstring> sid;
  if (size > 0 && GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    wchar_t* text = nullptr;
    if (ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &text)) {
      sid = text;
      LocalFree(text);
    }
  }
  CloseHandle(token);
  return sid;
}

// The id of the process at the server end of `pipe`, when that process runs as the user `sid`.
// https://learn.microsoft.com/windows/win32/api/winbase/nf-winbase-getnamedpipeserverprocessid
std::optional<ULONG> server_running_as(HANDLE pipe, const std::wstring& sid) {
  ULONG server = 0;
  if (!GetNamedPipeServerProcessId(pipe, &server)) return std::nullopt;
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, server);
  if (process == nullptr) return std::nullopt;
  const auto user = process_user(process);
  CloseHandle(process);
  if (user != sid) return std::nullopt;
  return server;
}

// Full access for this user and the system, nothing for anyone else.
class OwnerOnly {
 public:
  explicit OwnerOnly(const std::wstring& sid) {
    const std::wstring sddl = L"D:P(A;;GA;;;" + sid + L")(A;;GA;;;SY)";
    ok_ = ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                               &descriptor_, nullptr);
    attributes_ = {sizeof attributes_, descriptor_, FALSE};
  }
  ~OwnerOnly() {
    if (descriptor_ != nullptr) LocalFree(descriptor_);
  }
  OwnerOnly(const OwnerOnly&) = delete;
  OwnerOnly& operator=(const OwnerOnly&) = delete;
  bool ok() const { return ok_; }
  SECURITY_ATTRIBUTES* get() { return &attributes_; }

 private:
  PSECURITY_DESCRIPTOR descriptor_ = nullptr;
  SECURITY_ATTRIBUTES attributes_{};
  bool ok_ = false;
};

// A client may connect and then say nothing: every wait on the server side ends at the
// stop event or at a short bound, whichever comes first, and the pending call is cancelled.
constexpr DWORD kClientBoundMs = 2000;

// Overlapped transfers on either end of the pipe, each ending at a deadline (and, when one
// is given, at the stop event); a call still pending then is cancelled.
class PipeIo {
 public:
  PipeIo(HANDLE pipe, HANDLE stop)
      : pipe_(pipe), stop_(stop), event_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}
  ~PipeIo() {
    if (event_ != nullptr) CloseHandle(event_);
  }
  PipeIo(const PipeIo&) = delete;
  PipeIo& operator=(const PipeIo&) = delete;

  // Waits for a client, without a bound: only the stop event ends it.
  bool connect() {
    OVERLAPPED o = fresh();
    if (ConnectNamedPipe(pipe_, &o)) return true;
    const DWORD error = GetLastError();
    if (error == ERROR_PIPE_CONNECTED) return true;
    if (error != ERROR_IO_PENDING) return false;
    DWORD n = 0;
    return finish(o, INFINITE, n);
  }
  bool read_exactly(char* data, DWORD size, ULONGLONG deadline) {
    for (DWORD done = 0; done < size;) {
      DWORD n = 0;
      if (!transfer(false, data + done, size - done, deadline, n) || n == 0) return false;
      done += n;
    }
    return true;
  }
  bool write_exactly(const char* data, DWORD size, ULONGLONG deadline) {
    for (DWORD done = 0; done < size;) {
      DWORD n = 0;
      if (!transfer(true, const_cast<char*>(data) + done, size - done, deadline, n)) return false;
      done += n;
    }
    return true;
  }
  // The client hangs up once it has read our answer; disconnecting before that would drop it.
  void await_hang_up(ULONGLONG deadline) {
    char spare = 0;
    DWORD n = 0;
    while (transfer(false, &spare, 1, deadline, n)) {}
  }

 private:
  OVERLAPPED fresh() {
    ResetEvent(event_);
    OVERLAPPED o{};
    o.hEvent = event_;
    return o;
  }
  bool transfer(bool write, char* data, DWORD size, ULONGLONG deadline, DWORD& n) {
    OVERLAPPED o = fresh();
    const BOOL started = write ? WriteFile(pipe_, data, size, nullptr, &o)
                               : ReadFile(pipe_, data, size, nullptr, &o);
    if (!started && GetLastError() != ERROR_IO_PENDING) return false;
    const ULONGLONG now = GetTickCount64();
    return finish(o, now >= deadline ? 0 : DWORD(deadline - now), n);
  }
  bool finish(OVERLAPPED& o, DWORD wait_ms, DWORD& n) {
    const HANDLE events[] = {o.hEvent, stop_};
    if (WaitForMultipleObjects(stop_ != nullptr ? 2 : 1, events, FALSE, wait_ms) != WAIT_OBJECT_0)
      CancelIoEx(pipe_, &o);
    return GetOverlappedResult(pipe_, &o, &n, TRUE) != FALSE;
  }

  HANDLE pipe_;
  HANDLE stop_;
  HANDLE event_;
};

HANDLE create_pipe_instance(const std::wstring& name, SECURITY_ATTRIBUTES* security, bool first) {
  return CreateNamedPipeW(
      name.c_str(),
      PIPE_ACCESS_DUPLEX | FILE_FLAG_OVERLAPPED | (first ? FILE_FLAG_FIRST_PIPE_INSTANCE : 0),
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT | PIPE_REJECT_REMOTE_CLIENTS,
      PIPE_UNLIMITED_INSTANCES, 4096, 4096, 0, security);
}

// A message on the pipe: its length (4 bytes, little-endian), then the JSON text.
std::optional<Handover> read_handover(PipeIo& io, ULONGLONG deadline) {
  std::uint32_t length = 0;
  if (!io.read_exactly(reinterpret_cast<char*>(&length), sizeof length, deadline) ||
      length > kMaxHandoverBytes)
    return std::nullopt;
  std::string text(length, '\0');
  if (!io.read_exactly(text.data(), length, deadline)) return std::nullopt;
  return parse_handover_message(text);
}

class Win32Lock final : public SingleInstanceLock {
 public:
  Win32Lock(HANDLE mutex, HANDLE first_pipe, std::wstring pipe_name, std::wstring sid,
            std::function<void(Handover)> handler)
      : mutex_(mutex),
        pipe_name_(std::move(pipe_name)),
        security_(sid),
        handler_(std::move(handler)),
        stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = std::thread([this, first_pipe] { serve(first_pipe); });
  }

  ~Win32Lock() override {
    SetEvent(stop_);
    thread_.join();
    CloseHandle(stop_);
    CloseHandle(mutex_);
  }

 private:
  bool stopping() const { return WaitForSingleObject(stop_, 0) == WAIT_OBJECT_0; }

  void serve(HANDLE pipe) {
    while (pipe != INVALID_HANDLE_VALUE) {
      PipeIo io(pipe, stop_);
      const bool connected = io.connect();
      if (stopping()) {
        CloseHandle(pipe);
        return;
      }
      // The next instance exists before this one goes, so the name is never free for another
      // user's process to take while this hand-over is read and handled.
      const HANDLE next = create_pipe_instance(pipe_name_, security_.get(), false);
      const ULONGLONG deadline = GetTickCount64() + kClientBoundMs;
      std::optional<Handover> handover = connected ? read_handover(io, deadline) : std::nullopt;
      if (handover) {
        const char ack = '1';
        if (io.write_exactly(&ack, 1, deadline)) io.await_hang_up(deadline);
      }
      DisconnectNamedPipe(pipe);
      CloseHandle(pipe);
      if (handover && handler_) handler_(std::move(*handover));
      pipe = next;
    }
  }

  HANDLE mutex_;
  std::wstring pipe_name_;
  OwnerOnly security_;
  std::function<void(Handover)> handler_;
  HANDLE stop_;
  std::thread thread_;
};

// Hands `mine` to the holder of the mutex. `mutex_gone` asks whether the holder has let go
// meanwhile (it was ending); the caller then takes the lock itself.
std::optional<SingleInstanceResult> hand_over(const std::wstring& pipe_name,
                                              const std::wstring& sid, const Handover& mine,
                                              const std::function<bool()>& mutex_gone) {
  const std::string text = handover_message(mine);
  if (text.size() > kMaxHandoverBytes)
    return SingleInstanceResult::failed("the command line is too long to hand over");
  // A holder that accepts and never answers must not keep this start waiting: reaching the
  // pipe, writing and reading the answer all end at one deadline. The first instance creates
  // its mutex a moment before its pipe; the deadline gives it that moment too.
  const ULONGLONG deadline = GetTickCount64() + kHandoverMs;
  while (GetTickCount64() < deadline) {
    // Identification only: whoever serves the pipe can tell who we are, never act as us.
    HANDLE pipe = CreateFileW(
        pipe_name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
        FILE_FLAG_OVERLAPPED | SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE) {
      const DWORD error = GetLastError();
      if (error == ERROR_PIPE_BUSY) {
        WaitNamedPipeW(pipe_name.c_str(), 20);
        continue;
      }
      if (error != ERROR_FILE_NOT_FOUND)
        return SingleInstanceResult::failed("cannot reach the running launcher: " +
                                            win32::describe_error(error));
      if (mutex_gone()) return std::nullopt;
      Sleep(10);
      continue;
    }
    // The command line may carry a payment or sign-in link: it goes to this user's launcher
    // or to no one.
    const auto holder = server_running_as(pipe, sid);
    if (!holder) {
      CloseHandle(pipe);
      return SingleInstanceResult::failed(
          "the launcher's pipe is served by a program that does not run as this user");
    }
    // This start is the one the user just made, so Windows lets it bring a window to the
    // front: it passes that right on to the launcher, which then shows and focuses its own.
    AllowSetForegroundWindow(*holder);
    const auto length = static_cast<std::uint32_t>(text.size());
    char ack = 0;
    bool acknowledged = false;
    {
      PipeIo io(pipe, nullptr);
      acknowledged =
          io.write_exactly(reinterpret_cast<const char*>(&length), sizeof length, deadline) &&
          io.write_exactly(text.data(), length, deadline) && io.read_exactly(&ack, 1, deadline) &&
          ack == '1';
    }
    CloseHandle(pipe);
    if (!acknowledged)
      return SingleInstanceResult::unanswered("the running launcher did not take the command line");
    return SingleInstanceResult::handed_over();
  }
  return SingleInstanceResult::unanswered("the running launcher does not listen");
}

}  // namespace

SingleInstanceResult acquire_single_instance(const std::string& key, const Handover& mine,
                                             std::function<void(Handover)> on_second_start) {
  const auto wide_key = win32::widen(key);
  const auto sid = process_user(GetCurrentProcess());
  if (!wide_key || !sid) return SingleInstanceResult::failed("cannot name the lock for this user");
  const std::wstring mutex_name = L"Local\\" + *wide_key + L"-" + *sid;
  const std::wstring pipe_name = L"\\\\.\\pipe\\" + *wide_key + L"-" + *sid;

  OwnerOnly security(*sid);
  if (!security.ok())
    return SingleInstanceResult::failed("cannot describe the lock's access: " +
                                        win32::describe_error(GetLastError()));
  // The mutex ends with the last process holding it, so a launcher that died leaves none:
  // whoever creates it afresh is first.
  HANDLE mutex = nullptr;
  const auto create_mutex = [&] {
    mutex = CreateMutexW(security.get(), FALSE, mutex_name.c_str());
    if (mutex != nullptr && GetLastError() == ERROR_ALREADY_EXISTS) {
      CloseHandle(mutex);
      mutex = nullptr;
      return false;
    }
    return true;
  };
  bool took_over = false;
  if (!create_mutex()) {
    if (auto handed = hand_over(pipe_name, *sid, mine, create_mutex)) return std::move(*handed);
    // The holder let go without taking our command line: it was ending or died.
    took_over = mutex != nullptr;
  }
  if (mutex == nullptr)
    return SingleInstanceResult::failed("cannot create the lock: " +
                                        win32::describe_error(GetLastError()));
  // FIRST_PIPE_INSTANCE: if anything already serves this name, it is not us; refuse it.
  HANDLE pipe = create_pipe_instance(pipe_name, security.get(), true);
  if (pipe == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    CloseHandle(mutex);
    return SingleInstanceResult::failed("cannot serve the lock's pipe: " +
                                        win32::describe_error(error));
  }
  return SingleInstanceResult::primary(
      std::make_unique<Win32Lock>(mutex, pipe, pipe_name, *sid, std::move(on_second_start)),
      took_over);
}

}  // namespace tarnwick::platform
