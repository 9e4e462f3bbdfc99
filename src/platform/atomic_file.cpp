#include "platform/atomic_file.hpp"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/windows/win32_text.hpp"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnwick::platform {

namespace fs = std::filesystem;

namespace {

Status fail_with(std::string what, int err) {
  return Status::fail(std::move(what) + ": " + std::strerror(err));
}

Status make_parent(const fs::path& file) {
  auto parent = file.parent_path();
  if (parent.empty()) return ok_status();
  std::error_code ec;
  bool created = fs::create_directories(parent, ec);
  if (ec)
    return Status::fail("the folder " + parent.string() + " could not be created: " + ec.message());
#ifndef _WIN32
  if (created) ::chmod(parent.c_str(), 0700);
#else
  (void)created;
#endif
  return ok_status();
}

}  // namespace

#ifndef _WIN32

Status write_file_atomically(const fs::path& file, std::string_view content,
                             const AtomicWrite& how) {
  if (auto made = make_parent(file); !made) return made;
  // Named after this process, so that a later open tells whose it is (see below).
  std::string temp = (file.parent_path() / ("." + file.filename().string() + "." +
                                            std::to_string(::getpid()) + ".XXXXXX"))
                         .string();
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created 0600
  if (fd < 0) {
    return fail_with(
        "the folder " + file.parent_path().string() + " does not accept the new " + how.label,
        errno);
  }
  auto abandon = [&](const std::string& what) {
    int err = errno;
    ::close(fd);
    ::unlink(temp.c_str());
    return fail_with(what, err);
  };
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return abandon("the new " + how.label + " could not be written");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (how.posix_mode != 0600 && ::fchmod(fd, how.posix_mode) != 0) {
    return abandon("the new " + how.label + " could not be given its permissions");
  }
  if (::fsync(fd) != 0) return abandon("the new " + how.label + " could not be saved");
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail_with("the new " + how.label + " could not be saved", err);
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    int err = errno;
    ::unlink(temp.c_str());
    return fail_with("the " + how.label + " " + file.string() + " could not be replaced", err);
  }
  // The rename itself must reach the disk too, or a power cut could bring back the old file.
  int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                   O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}

#else

Status write_file_atomically(const fs::path& file, std::string_view content,
                             const AtomicWrite& how) {
  if (auto made = make_parent(file); !made) return made;
  fs::path temp;
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = file.parent_path() /
           (L"." + file.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
            L"." + std::to_wstring(attempt));
    fd = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return fail_with(
        "the folder " + file.parent_path().string() + " does not accept the new " + how.label,
        errno);
  }
  auto abandon = [&](const std::string& what) {
    int err = errno;
    ::_close(fd);
    ::_wunlink(temp.c_str());
    return fail_with(what, err);
  };
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    int n = ::_write(fd, p, static_cast<unsigned>(left > 1u << 30 ? 1u << 30 : left));
    if (n < 0) return abandon("the new " + how.label + " could not be written");
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::_commit(fd) != 0) return abandon("the new " + how.label + " could not be saved");
  ::_close(fd);
  if (!MoveFileExW(temp.c_str(), file.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DWORD err = GetLastError();
    ::_wunlink(temp.c_str());
    return Status::fail("the " + how.label + " " + file.string() +
                        " could not be replaced: " + win32::describe_error(err));
  }
  return ok_status();
}

#endif

namespace {

// Whether the process `pid` still runs. A reused id keeps a dead writer's file until a
// later open, which is harmless; removing a live writer's file would fail its save.
bool process_runs(unsigned long pid) {
#ifdef _WIN32
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  DWORD code = 0;
  const bool runs = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
  CloseHandle(process);
  return runs;
#else
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
#endif
}

}  // namespace

void remove_abandoned_temporaries(const fs::path& file) {
  // Both platforms name their temporaries "." + the file's name + "." + the writer's process
  // id + "." + a suffix. Native strings: any other name in the folder compares without conversion.
  const auto dot = fs::path(".").native();
  const auto prefix = dot + file.filename().native() + dot;
  std::error_code ec;
  for (fs::directory_iterator it(file.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const auto name = it->path().filename().native();
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
    const auto rest = name.substr(prefix.size());
    const auto digits = rest.find(dot);
    unsigned long pid = 0;
    bool named = digits != rest.npos && digits > 0 && digits <= 10;
    for (std::size_t i = 0; named && i < digits; ++i) {
      named = rest[i] >= '0' && rest[i] <= '9';
      pid = pid * 10 + static_cast<unsigned long>(rest[i] - '0');
    }
    // Another launcher may be saving right now (a second start before it hands over, a
    // test's writer): its file is not abandoned.
    if (named && process_runs(pid)) continue;
    std::error_code ignored;  // a file that cannot go now goes at a later open
    fs::remove(it->path(), ignored);
  }
}

}  // namespace tarnwick::platform
