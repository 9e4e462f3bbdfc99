#pragma once
// Starting child processes and seeing which programs run. Texts are UTF-8; every element of
// `args` reaches the child as exactly one argument.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace tarnwick::platform {

class Processes {
 public:
  virtual ~Processes() = default;

  // Starts `program` (a path) with `args` in the folder `cwd`, with the launcher's own
  // environment, and keeps nothing of it: the child lives on its own. On failure, the
  // system's description of the error followed by " (os error N)".
  virtual Status start_detached(const std::string& program, const std::vector<std::string>& args,
                                const std::string& cwd) const = 0;

  // Runs a program (a bare name is looked up in the system folder, then on PATH, never in
  // the working folder) without a window (Windows: CREATE_NO_WINDOW), inheriting the standard
  // handles, and waits for it. False when it could not be started.
  virtual bool run_hidden(const std::string& program,
                          const std::vector<std::string>& args) const = 0;

  // Full path of the running executable.
  virtual std::optional<std::string> current_executable() const = 0;

  // Windows: the image names ("NanosWorld.exe": the executable's file name) of every process
  // running now, from the system's process snapshot, so no program is started to ask. Nothing
  // when the snapshot cannot be taken, and on Linux, whose process table is read as the files
  // under /proc.
  virtual std::optional<std::vector<std::string>> running_image_names() const = 0;
};

const Processes& system_processes();

}  // namespace tarnwick::platform
