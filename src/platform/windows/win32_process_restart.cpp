#include "platform/command_line.hpp"
#include "platform/process_restart.hpp"
#include "platform/processes.hpp"
#include "platform/win32_text.hpp"

namespace tarnwick::platform {

// Windows cannot replace a running image: start the executable afresh with the same
// arguments, then end this process. The caller has released the single-instance lock,
// so the new process takes it instead of handing over to this one.
std::string restart_process(const std::vector<std::string>& argv) {
  const auto executable = system_processes().current_executable();
  if (!executable) return "cannot restart: the launcher's own path is unknown";
  const std::vector<std::string> args(argv.empty() ? argv.end() : argv.begin() + 1, argv.end());
  const auto line = build_windows_command_line(*executable, args);
  const auto wide_program = win32::widen(*executable);
  auto wide_line = line ? win32::widen(*line) : std::nullopt;
  if (!wide_program || !wide_line) return "cannot restart: the command line cannot be passed on";

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION info{};
  if (!CreateProcessW(wide_program->c_str(), wide_line->data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info))
    return "cannot restart the launcher (" + *executable +
           "): " + win32::describe_error(GetLastError());
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  ExitProcess(0);
}

}  // namespace tarnwick::platform
