/*
 * Spawns a program with its stdin on a pipe and lets the caller read, signal and reap it. Output
 * passes through buffer_, which line() and rest() share, so calls to them can be mixed without
 * losing text. The exit status is collected once, by wait() or running(), and kept in status_;
 * once it is set, the pid may belong to another process and is no longer signalled or waited for.
 */
#include "testing/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>
#include <utility>

extern char** environ;

namespace tarnwick::testing {

Child::Child(const std::vector<std::string>& argv, const ChildOptions& options) {
  int out[2] = {-1, -1};
  int in[2] = {-1, -1};
  // Close-on-exec keeps the parent's ends out of spawned programs: a child holding a copy of in[1]
  // would never see its stdin end. The dup2 actions below give the child descriptors without that
  // flag.
  if (::pipe2(in, O_CLOEXEC) != 0) return;
  const bool piped =
      options.output == ChildOutput::stdout_piped || options.output == ChildOutput::both_piped;
  if (piped && ::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  switch (options.output) {
    case ChildOutput::stdout_piped:
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      break;
    case ChildOutput::both_piped:
      posix_spawn_file_actions_adddup2(&actions, out[1], 1);
      posix_spawn_file_actions_adddup2(&actions, out[1], 2);
      break;
    case ChildOutput::to_file:
      posix_spawn_file_actions_addopen(&actions, 1, options.file.c_str(),
                                       O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Duplicating descriptor 1 makes both streams share one file offset, so neither overwrites
      // the other.
      posix_spawn_file_actions_adddup2(&actions, 1, 2);
      break;
    case ChildOutput::inherited:
      break;
  }

  // Keyed by name, so an override replaces the inherited value instead of adding a second entry.
  std::map<std::string, std::string> variables;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    if (const auto eq = entry.find('='); eq != std::string::npos)
      variables[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  for (const auto& [name, value] : options.environment) variables[name] = value;
  std::vector<std::string> env_text;
  env_text.reserve(variables.size());
  for (const auto& [name, value] : variables) env_text.push_back(name + "=" + value);
  std::vector<char*> envp;
  envp.reserve(env_text.size() + 1);
  // These pointers lead into env_text, which must stay unchanged until the spawn returns.
  for (auto& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args_text(argv);
  std::vector<char*> args;
  args.reserve(args_text.size() + 1);
  for (auto& a : args_text) args.push_back(a.data());
  args.push_back(nullptr);

  if (::posix_spawnp(&pid_, args[0], &actions, nullptr, args.data(), envp.data()) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  in_ = in[1];
  // While the parent kept out[1] open, reading out_ would never reach the end.
  if (piped) {
    ::close(out[1]);
    out_ = out[0];
  }
}

Child::~Child() {
  if (pid_ > 0 && !status_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (out_ >= 0) ::close(out_);
  if (in_ >= 0) ::close(in_);
}

std::optional<std::string> Child::line(std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  for (;;) {
    if (const auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string l = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      return l;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (out_ < 0 || left.count() <= 0) return std::nullopt;
    pollfd p{out_, POLLIN, 0};
    // A timeout or an interrupted poll goes back to the top, where the time left decides.
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char chunk[4096];
    const ssize_t n = ::read(out_, chunk, sizeof chunk);
    // An unfinished last line is handed out once: with "three" buffered at the end, this call
    // returns it and the next returns nothing.
    if (n <= 0) {
      if (buffer_.empty()) return std::nullopt;
      return std::exchange(buffer_, {});
    }
    buffer_.append(chunk, size_t(n));
  }
}

std::string Child::rest() {
  std::string out = std::exchange(buffer_, {});
  if (out_ < 0) return out;
  char chunk[4096];
  for (ssize_t n; (n = ::read(out_, chunk, sizeof chunk)) > 0;) out.append(chunk, size_t(n));
  return out;
}

void Child::close_stdin() {
  if (in_ >= 0) ::close(in_);
  in_ = -1;
}

void Child::kill_now() {
  if (pid_ > 0 && !status_) ::kill(pid_, SIGKILL);
}

// An exit with code 7 gives 7; a death by SIGKILL, signal 9, gives -9.
void Child::record(int wait_status) {
  status_ = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -WTERMSIG(wait_status);
}

int Child::wait() {
  if (pid_ <= 0) return -1;
  if (!status_) {
    int wait_status = 0;
    ::waitpid(pid_, &wait_status, 0);
    record(wait_status);
  }
  return *status_;
}

std::optional<int> Child::wait_exit(std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (running()) {
    if (std::chrono::steady_clock::now() > until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return status_;
}

bool Child::running() {
  if (pid_ <= 0 || status_) return false;
  int wait_status = 0;
  // WNOHANG returns 0 while the child runs. Once it returns the pid the child is reaped, so its
  // status has to be recorded now.
  if (::waitpid(pid_, &wait_status, WNOHANG) != pid_) return true;
  record(wait_status);
  return false;
}

ProcessResult run(const std::vector<std::string>& argv) {
  Child child(argv, {.output = ChildOutput::both_piped});
  if (!child.started()) return {-1, "could not start " + argv.front()};
  child.close_stdin();
  ProcessResult result;
  // Drained before waiting: a child that fills the pipe blocks until someone reads, and would
  // never exit.
  result.output = child.rest();
  result.status = child.wait();
  return result;
}

}  // namespace tarnwick::testing
