#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>

#include "platform/malloc_tuning.hpp"
#include "platform/processes.hpp"

namespace tarnwick::platform {
namespace {

std::string describe_errno(int error) {
  return std::string(std::strerror(error)) + " (os error " + std::to_string(error) + ")";
}

// Everything the child needs, prepared before fork: after it only async-signal-safe calls.
struct ChildPlan {
  std::string program;
  std::vector<std::string> argv_texts;
  std::vector<char*> argv;
  std::vector<std::string> env_texts = environment_for_other_programs();
  std::vector<char*> envp;
  const char* cwd = nullptr;

  ChildPlan(std::string path, const std::vector<std::string>& args) : program(std::move(path)) {
    argv_texts.push_back(program);
    argv_texts.insert(argv_texts.end(), args.begin(), args.end());
    for (auto& text : argv_texts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (auto& text : env_texts) envp.push_back(text.data());
    envp.push_back(nullptr);
  }
};

[[noreturn]] void report_and_exit(int error_fd, int error) {
  (void)!::write(error_fd, &error, sizeof error);
  ::_exit(127);
}

// In the child: folder, a clean signal state, only the standard descriptors (the
// launcher's) left open, then exec. The error pipe is close-on-exec, so the parent reads
// end-of-file exactly when exec succeeded.
[[noreturn]] void become(const ChildPlan& plan, int error_fd) {
  if (plan.cwd != nullptr && ::chdir(plan.cwd) != 0) report_and_exit(error_fd, errno);
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::signal(SIGPIPE, SIG_DFL);
  // The child gets none of the launcher's files or sockets, as on Windows.
  if (error_fd > 3) ::close_range(3, static_cast<unsigned>(error_fd - 1), 0);
  ::close_range(static_cast<unsigned>(error_fd + 1), UINT_MAX, 0);
  ::execve(plan.program.c_str(), plan.argv.data(), plan.envp.data());
  report_and_exit(error_fd, errno);
}

// Reads the child's exec outcome: 0 when it runs the program, else its errno.
int exec_outcome(int read_fd) {
  int error = 0;
  ssize_t n;
  do n = ::read(read_fd, &error, sizeof error);
  while (n < 0 && errno == EINTR);
  ::close(read_fd);
  return n == static_cast<ssize_t>(sizeof error) ? error : 0;
}

void reap(pid_t pid) {
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {}
}

// A bare name is looked for in the absolute folders of PATH only: a relative entry would
// mean the working folder.
std::string resolve(const std::string& program) {
  if (program.find('/') != std::string::npos) return program;
  const char* path = std::getenv("PATH");
  std::string entries = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= entries.size()) {
    std::size_t end = entries.find(':', start);
    if (end == std::string::npos) end = entries.size();
    const std::string dir = entries.substr(start, end - start);
    start = end + 1;
    if (!dir.starts_with('/')) continue;
    std::string candidate = dir + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return program;  // exec then fails with ENOENT
}

std::string absolute(const std::string& path) {
  if (path.starts_with('/')) return path;
  char buffer[PATH_MAX];
  if (::getcwd(buffer, sizeof buffer) == nullptr) return path;
  return std::string(buffer) + "/" + path;
}

// Starts the plan; the pid of the child and the exec outcome.
struct Started {
  pid_t pid;
  int error;
};

Started start(const ChildPlan& plan) {
  int err[2];
  if (::pipe2(err, O_CLOEXEC) != 0) return {-1, errno};
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    ::close(err[0]);
    ::close(err[1]);
    return {-1, error};
  }
  if (pid == 0) {
    ::close(err[0]);
    become(plan, err[1]);
  }
  ::close(err[1]);
  const int error = exec_outcome(err[0]);
  if (error != 0) {
    reap(pid);
    return {-1, error};
  }
  return {pid, 0};
}

class PosixProcesses final : public Processes {
 public:
  Status start_detached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd) const override {
    // A relative program names a file from the launcher's folder, not the child's.
    ChildPlan plan(absolute(program), args);
    // An empty folder text means the launcher's own working folder.
    plan.cwd = cwd.empty() ? nullptr : cwd.c_str();
    for (const auto& text : plan.argv_texts)
      if (text.find('\0') != std::string::npos) return Status::fail(describe_errno(EINVAL));

    // Double fork: the game is handed to init at once, so the launcher neither waits for
    // it nor leaves a zombie behind, and the game outlives the launcher.
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0) return Status::fail(describe_errno(errno));
    const pid_t middle = ::fork();
    if (middle < 0) {
      const int error = errno;
      ::close(err[0]);
      ::close(err[1]);
      return Status::fail(describe_errno(error));
    }
    if (middle == 0) {
      ::close(err[0]);
      ::setsid();
      const pid_t game = ::fork();
      if (game < 0) report_and_exit(err[1], errno);
      if (game > 0) ::_exit(0);
      become(plan, err[1]);
    }
    ::close(err[1]);
    const int error = exec_outcome(err[0]);
    reap(middle);
    if (error != 0) return Status::fail(describe_errno(error));
    return ok_status();
  }

  bool run_hidden(const std::string& program, const std::vector<std::string>& args) const override {
    const Started child = start(ChildPlan(resolve(program), args));
    if (child.pid < 0) return false;
    reap(child.pid);
    return true;
  }

  std::optional<std::string> current_executable() const override {
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof buffer)) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(n));
  }

  // The game reads Linux's process table itself, through the file system.
  std::optional<std::vector<std::string>> running_image_names() const override {
    return std::nullopt;
  }
};

}  // namespace

const Processes& system_processes() {
  static const PosixProcesses processes;
  return processes;
}

}  // namespace tarnwick::platform
