#pragma once
// Restarting the launcher in place: the same executable with the same arguments.

#include <string>
#include <vector>

namespace tarnwick::platform {

// Replaces (or, where the system cannot, succeeds) the running process with a fresh start
// of the current executable with `argv` (program path first). The single-instance lock is
// released on the way so the new process takes it. Returns only on failure, with the
// reason.
std::string restart_process(const std::vector<std::string>& argv);

}  // namespace tarnwick::platform
