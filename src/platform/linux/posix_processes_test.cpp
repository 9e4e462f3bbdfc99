// The POSIX process effects for real: a program that cannot start is told apart, and a
// started program gets exactly its arguments.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/wait.h>

#include "fresh_start_report.hpp"
#include "platform/malloc_tuning.hpp"
#include "platform/process_restart.hpp"
#include "platform/processes.hpp"

namespace tarnwick::platform {
namespace {

// The child sleeps before it touches the marker, so a run_hidden that came back without waiting
// would find no marker yet.
TEST(PosixProcesses, RunHiddenWaitsAndTellsWhetherItStarted) {
  const auto& processes = system_processes();
  char dir[] = "/tmp/tarnwick-hidden-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string marker = std::string(dir) + "/done";
  // With `sh -c`, the first argument after the script becomes $0, so the second "sh" fills that
  // place and the marker arrives as $1.
  EXPECT_TRUE(processes.run_hidden("sh", {"-c", "sleep 0.1; touch \"$1\"", "sh", marker}));
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0) << "returned only once the child had ended";
  // No folder of PATH holds this name, so resolve() hands it back bare, execve fails in the child,
  // and the errno sent through the error pipe turns into false.
  EXPECT_FALSE(processes.run_hidden("tarnwick-no-such-program", {}));
  ::unlink(marker.c_str());
  ::rmdir(dir);
}

TEST(PosixProcesses, StartDetachedReportsTheSystemError) {
  const auto& processes = system_processes();
  // The errno is written by the grandchild, after the second fork, and still reaches the caller
  // because both forks inherit the same pipe.
  EXPECT_EQ(processes.start_detached("/nonexistent/NanosWorld.exe", {}, "/").error(),
            "No such file or directory (os error 2)");
  // The program exists here; chdir fails before exec is tried and is reported through the same
  // pipe, so the text is the same.
  EXPECT_EQ(processes.start_detached("/bin/true", {}, "/nonexistent-folder").error(),
            "No such file or directory (os error 2)");
  // Success means that exec happened; the program's exit status is not collected for the caller.
  EXPECT_TRUE(processes.start_detached("/bin/true", {}, "/"));
  const auto self = processes.current_executable();
  ASSERT_TRUE(self);
  EXPECT_NE(self->find("tarnwick_platform_test"), std::string::npos) << *self;
}

// The web view's allocator settings stay the web view's: the programs the launcher starts get the
// user's own value.
TEST(PosixProcesses, ChildrenGetTheUsersOwnAllocatorSettings) {
  const char* before = std::getenv(kMallocTunablesVariable);
  // A copy is needed because the setenv below may invalidate the pointer that getenv returned.
  const std::optional<std::string> kept =
      before ? std::optional<std::string>(before) : std::nullopt;
  ::setenv(kMallocTunablesVariable, "glibc.malloc.arena_max=3", 1);
  // The user's value must be set before this call, since the test is about that earlier value
  // reaching the child.
  apply_malloc_tuning(system_environment());
  char dir[] = "/tmp/tarnwick-tunables-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string seen = std::string(dir) + "/seen";
  // `${NAME-unset}` gives "unset" only for a missing variable, so a dropped setting and an empty
  // one look different in the file.
  EXPECT_TRUE(system_processes().run_hidden(
      "sh", {"-c", "printf '%s' \"${GLIBC_TUNABLES-unset}\" > \"$1\"", "sh", seen}));
  std::stringstream text;
  text << std::ifstream(seen).rdbuf();
  EXPECT_EQ(text.str(), "glibc.malloc.arena_max=3");
  ::unlink(seen.c_str());
  ::rmdir(dir);
  // The environment is shared by all tests of this process, so the earlier value, or its absence,
  // is put back.
  if (kept) {
    ::setenv(kMallocTunablesVariable, kept->c_str(), 1);
  } else {
    ::unsetenv(kMallocTunablesVariable);
  }
}

// Run only as a fresh start (fresh_start_report.hpp): writes what it was started with.
TEST(FreshStart, Reports) {
  // In an ordinary run the variable is absent and the test skips, so no report is written.
  if (std::getenv(fresh_start::kReportFile) == nullptr) GTEST_SKIP() << "only run by a restart";
  fresh_start::write_report();
}

// restart_process passes execve an explicit environment from environment_for_other_programs, so
// the value expected is the one set before the tuning, not what the tuning leaves in the process.
TEST(PosixRestart, AFreshStartGetsTheUsersOwnAllocatorSettings) {
  char dir[] = "/tmp/tarnwick-restart-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string seen = std::string(dir) + "/seen";
  const auto report = fresh_start::report(
      [] {
        ::setenv(kMallocTunablesVariable, "glibc.malloc.arena_max=3", 1);
        apply_malloc_tuning(system_environment());
      },
      kMallocTunablesVariable, seen);
  EXPECT_EQ(report, "glibc.malloc.arena_max=3");
  ::unlink(seen.c_str());
  ::rmdir(dir);
}

}  // namespace
}  // namespace tarnwick::platform
