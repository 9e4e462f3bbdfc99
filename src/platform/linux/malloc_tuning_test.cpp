// The allocator settings the launcher hands its web view's processes: what the value keeps of the
// user's own, that glibc takes it in a process started afterwards, and that the host's own
// allocator stops keeping freed large blocks.

#include "platform/malloc_tuning.hpp"

#include <link.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "platform/map_environment.hpp"

namespace tarnwick::platform {
namespace {

// 131072 is 128 * 1024 written out. The user's entries come first and unchanged, even a threshold
// of 0, and when they name both thresholds nothing is added.
TEST(MallocTunables, KeepsTheUsersOwnEntriesAndAddsOnlyWhatTheyLeaveOut) {
  const std::string ours = "glibc.malloc.mmap_threshold=131072:glibc.malloc.trim_threshold=131072";
  const struct {
    std::optional<std::string_view> own;
    std::string expected;
  } cases[] = {
      {std::nullopt, ours},
      {"", ours},
      {"glibc.malloc.arena_max=2", "glibc.malloc.arena_max=2:" + ours},
      {"glibc.malloc.mmap_threshold=65536",
       "glibc.malloc.mmap_threshold=65536:glibc.malloc.trim_threshold=131072"},
      {"glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=4194304",
       "glibc.malloc.trim_threshold=0:glibc.malloc.mmap_threshold=4194304"},
      // A name that only begins like one of ours is another tunable.
      {"glibc.malloc.mmap_threshold_x=1", "glibc.malloc.mmap_threshold_x=1:" + ours},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(malloc_tunables(c.own), c.expected) << (c.own ? *c.own : "(unset)");
  }
}

// The dynamic loader of this process, whose --list-tunables prints what glibc made of the
// environment it was started with.
std::string dynamic_loader() {
  std::string found;
  // Visits every object loaded into this process; returning 0 carries on to the next. The main
  // program is listed with an empty name, which cannot match.
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        const std::string name = info->dlpi_name ? info->dlpi_name : "";
        if (name.find("/ld-linux") != std::string::npos) *static_cast<std::string*>(out) = name;
        return 0;
      },
      &found);
  return found;
}

// The command goes through the shell and inherits this process's environment as it is at that
// moment, which is what the tests here rely on. Only standard output is collected, and the result
// is empty when the pipe could not be opened.
std::string run(const std::string& command) {
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
  std::string output;
  char buffer[4096];
  while (pipe && std::fgets(buffer, sizeof buffer, pipe.get())) output += buffer;
  return output;
}

// The tests change the variable in the test process itself, so its earlier state is put back after
// each one. The mallopt settings and the user's value kept by apply_malloc_tuning are not undone
// and last into later tests.
class MallocTuningApplied : public testing::Test {
 protected:
  void SetUp() override {
    // Stays without a value when the variable was unset, so that TearDown removes it again and
    // does not leave it empty.
    if (const char* value = std::getenv(kMallocTunablesVariable)) before_ = value;
  }
  void TearDown() override {
    if (before_) {
      ::setenv(kMallocTunablesVariable, before_->c_str(), 1);
    } else {
      ::unsetenv(kMallocTunablesVariable);
    }
  }

 private:
  std::optional<std::string> before_;
};

// The user sets only the trim threshold, so the new process has to show that value, 4194304 or
// 0x400000, beside the launcher's mmap threshold, 131072 or 0x20000.
TEST_F(MallocTuningApplied, ReachesTheProcessesStartedAfterwardsWithTheUsersValueKept) {
  const std::string loader = dynamic_loader();
  ASSERT_FALSE(loader.empty());
  ::setenv(kMallocTunablesVariable, "glibc.malloc.trim_threshold=4194304", 1);
  apply_malloc_tuning(system_environment());
  const std::string tunables = run(loader + " --list-tunables");
  // The space after the number is part of the search; without it 0x200000 would match too.
  EXPECT_NE(tunables.find("glibc.malloc.mmap_threshold: 0x20000 "), std::string::npos) << tunables;
  EXPECT_NE(tunables.find("glibc.malloc.trim_threshold: 0x400000 "), std::string::npos) << tunables;
}

TEST_F(MallocTuningApplied, LeavesOtherProgramsTheUsersOwnValueOrNone) {
  const auto tunables_entries = [] {
    std::vector<std::string> found;
    for (const std::string& entry : environment_for_other_programs())
      if (entry.starts_with(std::string(kMallocTunablesVariable) + "=")) found.push_back(entry);
    return found;
  };
  ::setenv(kMallocTunablesVariable, "glibc.malloc.arena_max=3", 1);
  apply_malloc_tuning(system_environment());
  EXPECT_EQ(tunables_entries(),
            std::vector<std::string>{"GLIBC_TUNABLES=glibc.malloc.arena_max=3"});
  ::unsetenv(kMallocTunablesVariable);
  apply_malloc_tuning(system_environment());
  // The launcher's own environment still holds the value, since its web view's processes inherit
  // it; only the list for other programs lacks it.
  EXPECT_NE(std::getenv(kMallocTunablesVariable), nullptr);
  EXPECT_TRUE(tunables_entries().empty());
  // PATH stands for the entries the launcher did not set, which have to come through unchanged.
  const std::vector<std::string> entries = environment_for_other_programs();
  EXPECT_NE(std::find(entries.begin(), entries.end(), std::string("PATH=") + std::getenv("PATH")),
            entries.end());
}

TEST_F(MallocTuningApplied, KeepsTheHostsFreedLargeBlocksOutOfItsHeap) {
  // An empty environment names neither threshold, so both mallopt calls are made whatever the test
  // machine has set.
  apply_malloc_tuning(MapEnvironment({}));
  // Left to itself, glibc serves a block of this size from the heap once one like it was freed.
  constexpr size_t kLarge = size_t{1024} * 1024;
  // Freeing a mapped block is what makes an untuned glibc raise its mmap threshold past that
  // block's size, so this first round has to come before the measurement.
  void* first = std::malloc(kLarge);
  ASSERT_NE(first, nullptr);
  std::free(first);
  // hblks counts the blocks malloc has mapped on their own, outside the heap.
  const size_t mapped_before = mallinfo2().hblks;
  void* second = std::malloc(kLarge);
  ASSERT_NE(second, nullptr);
  const size_t mapped_after = mallinfo2().hblks;
  std::free(second);
  // 1 MiB is over the fixed 128 KiB, so the second block is mapped as well and the count rises by
  // exactly one. Served from the heap, it would leave the count as it was.
  EXPECT_EQ(mapped_after, mapped_before + 1);
}

// Restores the variable after each test. The launcher's list of its own entries has no way to be
// emptied, so an entry marked in one test stays marked for later ones in the same process.
class ScriptEngineTuningApplied : public testing::Test {
 protected:
  void SetUp() override {
    if (const char* value = std::getenv(kOptimizingCompilerVariable)) before_ = value;
  }
  void TearDown() override {
    if (before_) {
      ::setenv(kOptimizingCompilerVariable, before_->c_str(), 1);
    } else {
      ::unsetenv(kOptimizingCompilerVariable);
    }
  }

  static std::vector<std::string> entries_for_other_programs() {
    std::vector<std::string> found;
    for (const std::string& entry : environment_for_other_programs())
      if (entry.starts_with(std::string(kOptimizingCompilerVariable) + "=")) found.push_back(entry);
    return found;
  }

 private:
  std::optional<std::string> before_;
};

TEST_F(ScriptEngineTuningApplied, TurnsTheOptimizingCompilersOffForTheWebViewOnly) {
  ::unsetenv(kOptimizingCompilerVariable);
  apply_script_engine_tuning(system_environment());
  ASSERT_NE(std::getenv(kOptimizingCompilerVariable), nullptr);
  EXPECT_STREQ(std::getenv(kOptimizingCompilerVariable), "false");
  // printenv is started directly from this process, as the web view's processes are, and so sees
  // the launcher's value; the filtered list checked next does not have it.
  EXPECT_EQ(run("printenv " + std::string(kOptimizingCompilerVariable)), "false\n");
  EXPECT_TRUE(entries_for_other_programs().empty());
}

TEST_F(ScriptEngineTuningApplied, LeavesTheUsersOwnValueToEveryProgram) {
  ::unsetenv(kOptimizingCompilerVariable);
  // This first call marks the value "false" as the launcher's. The user's "true" then replaces it,
  // and the second call has to leave it alone because the variable is already set.
  apply_script_engine_tuning(system_environment());
  ::setenv(kOptimizingCompilerVariable, "true", 1);
  apply_script_engine_tuning(system_environment());
  EXPECT_STREQ(std::getenv(kOptimizingCompilerVariable), "true");
  // The name was marked earlier, but with another value; entries are compared whole, so the user's
  // one passes the filter.
  EXPECT_EQ(entries_for_other_programs(), std::vector<std::string>{"JSC_useDFGJIT=true"});
}

}  // namespace
}  // namespace tarnwick::platform
