#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <vector>

#include "platform/malloc_tuning.hpp"
#include "platform/shell_open.hpp"

namespace tarnwick::platform {

Status shell_open(const std::string& url) {
  // The address is xdg-open's only argument in an argument vector, so no shell parses it;
  // the caller has already refused anything that could read as an option.
  char* argv[] = {const_cast<char*>("xdg-open"), const_cast<char*>(url.c_str()), nullptr};
  // The browser starts with the user's environment, not the web view's allocator settings.
  std::vector<std::string> env_texts = environment_for_other_programs();
  std::vector<char*> envp;
  envp.reserve(env_texts.size() + 1);
  for (auto& text : env_texts) envp.push_back(text.data());
  envp.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  int err = posix_spawnp(&pid, "xdg-open", &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (err != 0) return Status::fail(std::string("cannot start xdg-open: ") + std::strerror(err));
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR)
      return Status::fail(std::string("lost track of xdg-open: ") + std::strerror(errno));
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return Status::fail("xdg-open could not open the address (exit status " +
                        std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1) + ")");
  }
  return ok_status();
}

}  // namespace tarnwick::platform
