#pragma once
// For the suites: what a fresh start of the launcher (restart_process) finds in its environment.
// The test program starts itself again, into its one reporting test (FreshStart.Reports in
// posix_processes_test.cpp), which writes the variables it was asked about to a file.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "platform/process_restart.hpp"

namespace tarnwick::platform::fresh_start {

inline constexpr char kReportFile[] = "TARNWICK_FRESH_START_REPORT";
inline constexpr char kReportedVariables[] = "TARNWICK_FRESH_START_VARIABLES";

// In the fresh start: each variable asked about, its value or "unset", separated by spaces.
inline void write_report() {
  std::ofstream out(std::getenv(kReportFile));
  std::stringstream names(std::getenv(kReportedVariables));
  std::string name;
  for (bool first = true; std::getline(names, name, ','); first = false) {
    const char* value = std::getenv(name.c_str());
    out << (first ? "" : " ") << (value ? value : "unset");
  }
}

// Runs `prepare` in a child that then restarts into the reporting test; the report, or nothing
// when the fresh start did not end well.
inline std::optional<std::string> report(const std::function<void()>& prepare,
                                         const std::string& variables, const std::string& file) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    // The fresh start's own test report would mix with the running one's.
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::setenv(kReportFile, file.c_str(), 1);
    ::setenv(kReportedVariables, variables.c_str(), 1);
    prepare();
    restart_process({"tarnwick_platform_test", "--gtest_filter=FreshStart.Reports"});
    ::_exit(127);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  std::stringstream text;
  text << std::ifstream(file).rdbuf();
  return text.str();
}

}  // namespace tarnwick::platform::fresh_start
