/*
 * Keeps a newly installed version only if it proves that it starts, and otherwise puts the
 * previous executable back. On Linux, watch_first_start prepares a WatcherPlan and forks twice;
 * the detached grandchild runs watch, which polls for the file written by write_health_mark and
 * for the end of the launcher. A rollback leaves a JSON record, which rolled_back_version reads
 * and take_rollback_notice flags as told. The processes meet through files in the state folder, so
 * both sides must use the same folder and version string. The old executable must already lie at
 * previous_executable_path, because a rollback renames it from there.
 */
#include "update/first_start.hpp"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iterator>

#include "platform/atomic_file.hpp"

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>
#endif

namespace tarnwick::update {
namespace {

// Returns null for a missing file, for text that does not parse (the last argument turns parse
// exceptions off) and for a record without a string version. Callers then act as if no rollback
// had happened.
nlohmann::json read_record(const std::filesystem::path& state_dir) {
  std::ifstream in(rollback_record_path(state_dir), std::ios::binary);
  if (!in) return nullptr;
  auto json = nlohmann::json::parse(std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>(), nullptr, false);
  if (!json.is_object() || !json.contains("version") || !json["version"].is_string())
    return nullptr;
  return json;
}

}  // namespace

std::filesystem::path health_mark_path(const std::filesystem::path& state_dir,
                                       const std::string& version) {
  return state_dir / ("started-" + version);
}

Status write_health_mark(const std::filesystem::path& state_dir, const std::string& version) {
  std::error_code ec;
  std::filesystem::create_directories(state_dir, ec);
  if (ec)
    return Status::fail("the launcher's state folder " + state_dir.string() +
                        " could not be created: " + ec.message());
  const auto mark = health_mark_path(state_dir, version);
  // A later start of the same version ends here, without touching the folder again.
  if (std::filesystem::exists(mark, ec)) return ok_status();
  // Only the running version's mark is of use: an earlier version's goes.
  for (std::filesystem::directory_iterator it(state_dir, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->path().filename().string().starts_with("started-"))
      std::filesystem::remove(it->path(), ec);
  // The watcher tests only whether the mark exists; the version inside is never read in this code.
  return platform::write_file_atomically(mark, version, {.label = "health mark"});
}

std::filesystem::path rollback_record_path(const std::filesystem::path& state_dir) {
  return state_dir / "rolled-back.json";
}

std::optional<std::string> rolled_back_version(const std::filesystem::path& state_dir) {
  auto record = read_record(state_dir);
  if (record.is_null()) return std::nullopt;
  return record["version"].get<std::string>();
}

std::optional<std::string> take_rollback_notice(const std::filesystem::path& state_dir) {
  auto record = read_record(state_dir);
  if (record.is_null() || record.value("told", false)) return std::nullopt;
  // The flag reaches the disk before the version is handed out, so a crash right after this call
  // cannot bring the same notice up again.
  record["told"] = true;
  if (!platform::write_file_atomically(rollback_record_path(state_dir), record.dump(),
                                       {.label = "rollback record"}))
    return std::nullopt;  // told at the next start instead
  return record["version"].get<std::string>();
}

std::filesystem::path previous_executable_path(const std::filesystem::path& executable) {
  return executable.string() + ".previous";
}

#ifndef _WIN32
namespace {

// Everything the watcher needs, made before the fork: after it only system calls run.
struct WatcherPlan {
  pid_t launcher;
  int launcher_fd;
  std::string executable, previous, mark, record, record_temporary, record_text;
  std::vector<std::string> argv;
  long bound_ms;
};

// Splits the NUL-separated command line: "a\0\0b\0" gives "a", "" and "b", so empty arguments
// survive and the final NUL adds none. If the file cannot be read the result is empty, and the
// caller supplies the executable's path instead.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> args;
  for (size_t start = 0; start < text.size();) {
    size_t end = text.find('\0', start);
    if (end == std::string::npos) end = text.size();
    args.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

// Uses the monotonic clock, so setting the system time neither shortens nor stretches the
// deadline. 2 s and 500000000 ns give 2500.
long now_ms() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return long(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// A pidfd becomes readable when its process ends. A time-out and a poll error both count as not
// ended, and the wait doubles as the pause between two rounds of the watch loop.
bool ended(int fd, int wait_ms) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, wait_ms) > 0;
}

// The watcher's whole life. Runs in a child of a threaded process: system calls only.
[[noreturn]] void watch(const WatcherPlan& plan, std::vector<char*>& argv) {
  // The interface restarts as soon as the install has settled, so the bound counts from here;
  // a launcher that ends, by its restart's failure or by the new version's, ends the first
  // start as surely.
  const long deadline = now_ms() + plan.bound_ms;
  for (;;) {
    if (::access(plan.mark.c_str(), F_OK) == 0) {
      ::unlink(plan.previous.c_str());
      _exit(0);
    }
    if (ended(plan.launcher_fd, 100)) {
      // The mark may have been written between the check above and the end of the process. Going
      // round again reaches that check, which drops the previous executable instead of rolling
      // back.
      if (::access(plan.mark.c_str(), F_OK) == 0) continue;  // marked, then closed by the player
      break;
    }
    if (now_ms() >= deadline) {
      ::kill(plan.launcher, SIGKILL);
      // Waits up to five seconds for the kill to take effect, so that the restored version does
      // not start beside the one being ended.
      ended(plan.launcher_fd, 5000);
      break;
    }
  }
  // Replaces the failed version in one step. If that is impossible, the watcher stops without
  // writing a record or starting anything.
  if (::rename(plan.previous.c_str(), plan.executable.c_str()) != 0) _exit(1);
  int fd = ::open(plan.record_temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd >= 0) {
    bool whole = ::write(fd, plan.record_text.data(), plan.record_text.size()) ==
                 ssize_t(plan.record_text.size());
    ::close(fd);
    // Only a fully written record is moved into place, so readers never see half of one. Without a
    // record the previous version is started all the same.
    if (whole) ::rename(plan.record_temporary.c_str(), plan.record.c_str());
  }
  ::execv(plan.executable.c_str(), argv.data());
  _exit(127);
}

}  // namespace

Status watch_first_start(const FirstStartWatch& w) {
  std::error_code ec;
  std::filesystem::create_directories(w.state_dir, ec);
  if (ec)
    return Status::fail("the launcher's state folder " + w.state_dir.string() +
                        " could not be created: " + ec.message());
  // A mark left behind would satisfy the watcher's first check, and the previous executable would
  // be deleted before the new version had run.
  std::filesystem::remove(health_mark_path(w.state_dir, w.version), ec);  // an earlier attempt's
  WatcherPlan plan;
  plan.launcher = ::getpid();
  // Opened by the launcher on itself, so it cannot refer to a process that reused the number. It
  // stays valid across exec, since restarting into the new executable keeps the same process.
  plan.launcher_fd = int(::syscall(SYS_pidfd_open, plan.launcher, 0));
  if (plan.launcher_fd < 0)
    return Status::fail(std::string("the first start cannot be watched: ") + std::strerror(errno));
  plan.executable = w.executable.string();
  plan.previous = previous_executable_path(w.executable).string();
  plan.mark = health_mark_path(w.state_dir, w.version).string();
  plan.record = rollback_record_path(w.state_dir).string();
  plan.record_temporary = plan.record + ".writing";
  // Serialised here because dump allocates memory, which the child of a threaded process must not
  // do.
  plan.record_text = nlohmann::json{{"version", w.version}, {"told", false}}.dump();
  plan.argv = own_arguments();
  if (plan.argv.empty()) plan.argv.push_back(plan.executable);
  plan.bound_ms = long(w.bound.count());
  // These pointers lead into the strings of plan.argv, which must not change from here on. The
  // fork copies the memory, so they hold in the grandchild too.
  std::vector<char*> argv;
  for (auto& a : plan.argv) argv.push_back(a.data());
  argv.push_back(nullptr);

  pid_t child = ::fork();
  if (child < 0) {
    ::close(plan.launcher_fd);
    return Status::fail(std::string("the first start cannot be watched: ") + std::strerror(errno));
  }
  if (child == 0) {
    // The grandchild is nobody's child to wait for: the launcher it watches never sees it end.
    if (::fork() != 0) _exit(0);
    // Nothing of the launcher's (its single-instance lock, its sockets) stays open in here.
    if (plan.launcher_fd > 3) ::close_range(3, unsigned(plan.launcher_fd) - 1, 0);
    ::close_range(unsigned(plan.launcher_fd) + 1, ~0U, 0);
    watch(plan, argv);
  }
  ::waitpid(child, nullptr, 0);
  ::close(plan.launcher_fd);
  return ok_status();
}
#else
Status watch_first_start(const FirstStartWatch&) {
  return Status::fail("on Windows the installer watches the first start");
}
#endif

}  // namespace tarnwick::update
