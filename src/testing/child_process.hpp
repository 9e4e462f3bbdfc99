#pragma once
// A real child process for a test: started with this process's environment and the test's
// changes to it, its stdin a pipe the test holds, its output where the test wants it, and
// killed at the end if it still runs.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tarnwick::testing {

enum class ChildOutput {
  stdout_piped,  // stdout on the pipe line() and rest() read; stderr as this process's
  both_piped,    // stdout and stderr together on that pipe
  inherited,     // this process's stdout and stderr
  to_file,       // stdout and stderr together in ChildOptions::file
};

struct ChildOptions {
  // Set over this process's own variables (TempHome::environment(), say).
  std::map<std::string, std::string> environment{};
  ChildOutput output = ChildOutput::stdout_piped;
  std::filesystem::path file{};
};

class Child {
 public:
  // argv[0] is looked up on PATH when it is a bare name ("minisign").
  explicit Child(const std::vector<std::string>& argv, const ChildOptions& options = {});
  ~Child();
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // The next line of output, or nothing once the child closed its output (or at `deadline`).
  std::optional<std::string> line(std::chrono::seconds deadline = std::chrono::seconds(60));
  // Everything not read yet, up to the end of the output.
  std::string rest();

  void close_stdin();
  void kill_now();

  // The exit status: the code it exited with, or minus the signal that ended it.
  int wait();
  // The same once the child has ended, or nothing if it still runs at `deadline`.
  std::optional<int> wait_exit(std::chrono::seconds deadline = std::chrono::seconds(60));
  bool running();
  std::optional<int> status() const { return status_; }

 private:
  void record(int wait_status);

  pid_t pid_ = -1;
  int out_ = -1;
  int in_ = -1;
  std::optional<int> status_;
  std::string buffer_;
};

struct ProcessResult {
  int status = -1;
  std::string output;  // stdout and stderr together
};

// Runs a program to completion with stdin at its end, capturing its output.
ProcessResult run(const std::vector<std::string>& argv);

}  // namespace tarnwick::testing
