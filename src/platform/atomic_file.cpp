#include "platform/atomic_file.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include "platform/win32_text.hpp"
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace tarnwick::platform {

namespace fs = std::filesystem;

namespace {

// The few file calls that differ between the systems. Temporaries are named "." + the file's
// name + "." + the writer's process id + "." + a suffix, so that a later open tells whose
// each one is (remove_abandoned_temporaries).
#ifdef _WIN32

int open_temporary(const fs::path& file, fs::path& temp) {
  int fd = -1;
  for (unsigned attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    temp = file.parent_path() /
           (L"." + file.filename().wstring() + L"." + std::to_wstring(GetCurrentProcessId()) +
            L"." + std::to_wstring(attempt));
    fd = ::_wopen(temp.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    if (fd < 0 && errno != EEXIST) break;
  }
  return fd;
}
long write_some(int fd, const char* data, std::size_t size) {
  return ::_write(fd, data, static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30)));
}
bool set_mode(int, unsigned) { return true; }
bool flush(int fd) { return ::_commit(fd) == 0; }
bool close_file(int fd) { return ::_close(fd) == 0; }
void remove_file(const fs::path& path) { ::_wunlink(path.c_str()); }
// The write-through move also reaches the disk before it returns.
Status replace(const fs::path& temp, const fs::path& file) {
  if (MoveFileExW(temp.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return ok_status();
  return Status::fail(win32::describe_error(GetLastError()));
}
void chmod_private_folder(const fs::path&) {}

#else

int open_temporary(const fs::path& file, fs::path& temp) {
  std::string name = (file.parent_path() / ("." + file.filename().string() + "." +
                                            std::to_string(::getpid()) + ".XXXXXX"))
                         .string();
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);  // created 0600
  temp = name;
  return fd;
}
long write_some(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
bool set_mode(int fd, unsigned mode) { return mode == 0600 || ::fchmod(fd, mode) == 0; }
bool flush(int fd) { return ::fsync(fd) == 0; }
bool close_file(int fd) { return ::close(fd) == 0; }
void remove_file(const fs::path& path) { ::unlink(path.c_str()); }
Status replace(const fs::path& temp, const fs::path& file) {
  if (::rename(temp.c_str(), file.c_str()) != 0) return Status::fail(std::strerror(errno));
  // The rename itself must reach the disk too, or a power cut could bring back the old file.
  const int dir = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(),
                         O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return ok_status();
}
void chmod_private_folder(const fs::path& folder) { ::chmod(folder.c_str(), 0700); }

#endif

Status fail_with(std::string what, int err) {
  return Status::fail(std::move(what) + ": " + std::strerror(err));
}

Status make_parent(const fs::path& file) {
  auto parent = file.parent_path();
  if (parent.empty()) return ok_status();
  std::error_code ec;
  if (fs::create_directories(parent, ec)) chmod_private_folder(parent);
  if (ec)
    return Status::fail("the folder " + parent.string() + " could not be created: " + ec.message());
  return ok_status();
}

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

Status write_file_atomically(const fs::path& file, std::string_view content,
                             const AtomicWrite& how) {
  if (auto made = make_parent(file); !made) return made;
  fs::path temp;
  const int fd = open_temporary(file, temp);
  if (fd < 0) {
    return fail_with(
        "the folder " + file.parent_path().string() + " does not accept the new " + how.label,
        errno);
  }
  const auto abandon = [&](const std::string& what) {
    const int err = errno;
    close_file(fd);
    remove_file(temp);
    return fail_with(what, err);
  };
  for (std::size_t done = 0; done < content.size();) {
    const long n = write_some(fd, content.data() + done, content.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return abandon("the new " + how.label + " could not be written");
    done += static_cast<std::size_t>(n);
  }
  if (!set_mode(fd, how.posix_mode))
    return abandon("the new " + how.label + " could not be given its permissions");
  if (!flush(fd)) return abandon("the new " + how.label + " could not be saved");
  if (!close_file(fd)) {
    const int err = errno;
    remove_file(temp);
    return fail_with("the new " + how.label + " could not be saved", err);
  }
  if (auto replaced = replace(temp, file); !replaced) {
    remove_file(temp);
    return Status::fail("the " + how.label + " " + file.string() +
                        " could not be replaced: " + replaced.error());
  }
  return ok_status();
}

void remove_abandoned_temporaries(const fs::path& file) {
  // Native strings: any other name in the folder compares without conversion.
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
