#ifdef _WIN32

#include <windows.h>

#include "platform/command_line.hpp"
#include "platform/processes.hpp"
#include "platform/user_folders.hpp"
#include "platform/win32_text.hpp"
#include "update/install.hpp"

namespace tarnwick::update {

Status install_executable(const std::filesystem::path&, const std::filesystem::path&) {
  return Status::fail("on Windows the update is installed by its installer");
}

Status start_installer(const std::filesystem::path& installer,
                       const std::vector<std::string>& arguments) {
  const auto u8 = installer.u8string();
  const std::string program(u8.begin(), u8.end());
  // The installer waits for this launcher to end before it replaces its file and starts the new
  // one.
  std::vector<std::string> args{"/WAITPID=" + std::to_string(GetCurrentProcessId())};
  args.insert(args.end(), arguments.begin(), arguments.end());
  const auto line = platform::build_windows_command_line(program, args);
  auto command = line ? platform::win32::widen(*line) : std::nullopt;
  if (!command) return Status::fail("an installer argument is not valid text");
  // The installer reinstalls into this launcher's own folder, wherever the player put it. NSIS
  // takes everything after /D= as the folder, unquoted: it must come last, spaces and all.
  const auto executable = platform::system_processes().current_executable();
  if (!executable)
    return Status::fail("the launcher's own folder is unknown, so the update has nowhere to go");
  *command += L" /D=" + platform::path_from_utf8(*executable).parent_path().wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // The installer outlives this process: it replaces the launcher and starts the new version.
  if (!CreateProcessW(installer.wstring().c_str(), command->data(), nullptr, nullptr, FALSE,
                      CREATE_NEW_PROCESS_GROUP | DETACHED_PROCESS, nullptr, nullptr, &startup,
                      &process))
    return Status::fail("the update installer could not be started: " +
                        platform::win32::describe_error(GetLastError()));
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return ok_status();
}

}  // namespace tarnwick::update

#endif
