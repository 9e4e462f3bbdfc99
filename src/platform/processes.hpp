#pragma once
// Starting child processes. Texts are UTF-8; every element of `args` reaches the child as
// exactly one argument unless the caller asks for the verbatim form.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::platform {

// How `args` are put on a Windows command line. Standard quoting is the inverse of the
// system's own splitting; cmd.exe does not follow it, so the command interpreter is given
// fixed texts verbatim. POSIX passes an argument vector and ignores the difference.
enum class ArgQuoting { Standard, Verbatim };

class Processes {
 public:
  virtual ~Processes() = default;

  // Starts `program` (a path) with `args` in the folder `cwd`, with the launcher's own
  // environment, and keeps nothing of it: the child lives on its own. On failure, the
  // system's description of the error followed by " (os error N)".
  virtual Status start_detached(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd) const = 0;

  // Runs a program (a bare name is looked up in the system folder, then on PATH, never in
  // the working folder) with standard input empty, waits for it, and returns what it wrote
  // on standard output. Nothing when it could not be started.
  virtual std::optional<std::string> run_captured(
      const std::string& program, const std::vector<std::string>& args,
      ArgQuoting quoting = ArgQuoting::Standard) const = 0;

  // Runs a program without a window (Windows: CREATE_NO_WINDOW), inheriting the standard
  // handles, and waits for it. False when it could not be started.
  virtual bool run_hidden(const std::string& program,
                          const std::vector<std::string>& args) const = 0;

  // Full path of the running executable.
  virtual std::optional<std::string> current_executable() const = 0;
};

const Processes& system_processes();

}  // namespace tarnwick::platform
