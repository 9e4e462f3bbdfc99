#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/malloc_tuning.hpp"
#include "platform/process_restart.hpp"

namespace tarnwick::platform {

namespace {

// The executable's path on disk. After an update replaced the file, the kernel names the
// running one "<path> (deleted)"; the path itself then holds the new build, which is the
// one to start.
std::string executable_path() {
  char buffer[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return "/proc/self/exe";
  std::string path(buffer, static_cast<std::size_t>(n));
  const std::string deleted = " (deleted)";
  if (path.size() > deleted.size() &&
      path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0) {
    path.erase(path.size() - deleted.size());
  }
  return path;
}

}  // namespace

std::string restart_process(const std::vector<std::string>& argv) {
  if (argv.empty()) return "cannot restart: no command line";
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Replacing the image keeps the process id and closes every close-on-exec descriptor,
  // so nothing of the old window or lock survives into the fresh start.
  // The fresh start gets the user's own allocator settings and sets the web view's again from them.
  std::vector<std::string> env_texts = environment_for_other_programs();
  std::vector<char*> envp;
  envp.reserve(env_texts.size() + 1);
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  std::string path = executable_path();
  ::execve(path.c_str(), args.data(), envp.data());
  return "cannot restart the launcher (" + path + "): " + std::strerror(errno);
}

}  // namespace tarnwick::platform
