#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process_restart.hpp"

namespace tarnwick::platform {

std::string restart_process(const std::vector<std::string>& argv) {
  if (argv.empty()) return "cannot restart: no command line";
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Replacing the image keeps the process id and closes every close-on-exec descriptor,
  // the single-instance lock among them, so the fresh start takes the lock again.
  ::execv("/proc/self/exe", args.data());
  return std::string("cannot restart the launcher: ") + std::strerror(errno);
}

}  // namespace tarnwick::platform
