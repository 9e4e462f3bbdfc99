#ifdef _WIN32

#include <windows.h>

#include "platform/command_line.hpp"
#include "platform/windows/win32_text.hpp"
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
