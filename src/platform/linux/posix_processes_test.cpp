// The POSIX process effects for real: a program that cannot start is told apart, and a
// started program gets exactly its arguments.

#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/processes.hpp"

namespace tarnwick::platform {
namespace {

TEST(PosixProcesses, RunHiddenWaitsAndTellsWhetherItStarted) {
  const auto& processes = system_processes();
  char dir[] = "/tmp/tarnwick-hidden-XXXXXX";
  ASSERT_NE(::mkdtemp(dir), nullptr);
  const std::string marker = std::string(dir) + "/done";
  EXPECT_TRUE(processes.run_hidden("sh", {"-c", "sleep 0.1; touch \"$1\"", "sh", marker}));
  EXPECT_EQ(::access(marker.c_str(), F_OK), 0) << "returned only once the child had ended";
  EXPECT_FALSE(processes.run_hidden("tarnwick-no-such-program", {}));
  ::unlink(marker.c_str());
  ::rmdir(dir);
}

TEST(PosixProcesses, StartDetachedReportsTheSystemError) {
  const auto& processes = system_processes();
  EXPECT_EQ(processes.start_detached("/nonexistent/NanosWorld.exe", {}, "/").error(),
            "No such file or directory (os error 2)");
  EXPECT_EQ(processes.start_detached("/bin/true", {}, "/nonexistent-folder").error(),
            "No such file or directory (os error 2)");
  EXPECT_TRUE(processes.start_detached("/bin/true", {}, "/"));
  const auto self = processes.current_executable();
  ASSERT_TRUE(self);
  EXPECT_NE(self->find("tarnwick_platform_test"), std::string::npos) << *self;
}

}  // namespace
}  // namespace tarnwick::platform
