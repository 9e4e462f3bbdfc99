/*
 * Offers one command that finds the per-user logs folder, creates it if needed and hands it to the
 * system's file manager.
 */
#include "lib/log_commands.hpp"

#include <filesystem>

#include "lib/identity.hpp"
#include "lib/log_files.hpp"
#include "platform/environment.hpp"
#include "platform/shell_open.hpp"

namespace tarnwick {

std::vector<CommandSpec> log_commands() {
  CommandSpec spec;
  spec.name = "app_open_logs_folder";
  spec.thread = CommandThread::Background;
  spec.run = [](const Json&) {
    const auto folder = logs_folder(kBundleId, platform::system_environment());
    if (!folder)
      return CommandResult::fail(
          "No logs folder: neither XDG_STATE_HOME, HOME nor LOCALAPPDATA is set");
    // The error code keeps create_directories from throwing; the command's result depends on the
    // open that follows.
    std::error_code ec;
    std::filesystem::create_directories(*folder, ec);
    // The host's own folder, not an address from the page: the shell-open scope does not apply.
    const auto text = folder->u8string();
    // u8string holds char8_t in C++20, so the bytes are copied into a plain string for shell_open.
    if (auto opened = platform::shell_open(std::string(text.begin(), text.end())); !opened)
      return CommandResult::fail("The logs folder could not be opened: " + opened.error());
    return CommandResult::ok(nullptr);
  };
  return {spec};
}

}  // namespace tarnwick
