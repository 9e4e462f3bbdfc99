/*
 * Exercises the single-instance lock with several starts inside one process. Handlers passed to
 * the first start run on that lock's own thread, so they only append to a mutex-guarded list,
 * which the test body polls before checking. Locks are locals of the test body, so their threads
 * are joined before the fixture's list and mutex go away.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <utility>

#include "lib/testing/process_harness.hpp"
#include "platform/single_instance.hpp"

namespace tarnwick::platform {
namespace {

using Kind = SingleInstanceResult::Kind;

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override { home.apply_to_this_process(); }

  void record(Handover h) {
    std::lock_guard lock(mutex);
    received.push_back(std::move(h));
  }
  std::vector<Handover> wait_for(std::size_t n) {
    // The holder acknowledges before it calls its handler, so a start can already report
    // HandedOver while the list is still empty. The predicate drops the mutex on return, which
    // lets the handler in between polls.
    EXPECT_TRUE(tarnwick::testing::eventually([&] {
      std::lock_guard lock(mutex);
      return received.size() >= n;
    }));
    std::lock_guard lock(mutex);
    return received;
  }

  tarnwick::testing::TempHome home;
  std::mutex mutex;
  std::vector<Handover> received;
};

TEST_F(SingleInstanceTest, LaterStartsHandTheirWholeCommandLineToTheFirst) {
  auto first = acquire_single_instance("com.example.test", {{"/bin/app"}, "/"},
                                       [this](Handover h) { record(std::move(h)); });
  ASSERT_EQ(first.kind, Kind::Primary) << first.error;

  const std::vector<std::string> argv{"/bin/app", "tarnwick://a", "", "with space", "ünïcode"};
  // flock belongs to the open file, not the process, so this second open conflicts with the first
  // even here.
  auto second = acquire_single_instance("com.example.test", {argv, "/tmp/work dir"}, nullptr);
  EXPECT_EQ(second.kind, Kind::HandedOver) << second.error;
  auto got = wait_for(1);
  EXPECT_EQ(got[0].argv, argv);
  EXPECT_EQ(got[0].cwd, "/tmp/work dir");

  // Another key is another lock.
  auto other = acquire_single_instance("com.example.other", {{"/bin/app"}, "/"}, nullptr);
  EXPECT_EQ(other.kind, Kind::Primary);

  // Once the first lets go, the next start is first itself, despite the old socket file.
  first.lock.reset();
  auto next = acquire_single_instance("com.example.test", {{"/bin/app"}, "/"}, nullptr);
  EXPECT_EQ(next.kind, Kind::Primary) << next.error;
}

TEST_F(SingleInstanceTest, WithoutARuntimeFolderUsesAPrivateOneOfTheUser) {
  ::unsetenv("XDG_RUNTIME_DIR");
  std::string tmp = (home.root() / "tmp").string();
  // The lock code creates just the last folder level, so the base must exist.
  std::filesystem::create_directories(tmp);
  ::setenv("TMPDIR", tmp.c_str(), 1);
  auto first = acquire_single_instance("com.example.test", {{"/bin/app"}, "/"},
                                       [this](Handover h) { record(std::move(h)); });
  ASSERT_EQ(first.kind, Kind::Primary) << first.error;
  auto dir = std::filesystem::path(tmp) / ("tarnwick-runtime-" + std::to_string(::getuid()));
  EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  EXPECT_EQ(acquire_single_instance("com.example.test", {{"/bin/app", "x"}, "/"}, nullptr).kind,
            Kind::HandedOver);
  EXPECT_EQ(wait_for(1)[0].argv.back(), "x");

  // A shared folder in its place is not trusted.
  first.lock.reset();
  // Letting go leaves the ".lock" file behind, so the folder is not empty.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  ::chmod(dir.c_str(), 0777);
  // 0777 & 077 is 077, not zero, so the start fails before any lock file is opened.
  EXPECT_EQ(acquire_single_instance("com.example.test", {{"/bin/app"}, "/"}, nullptr).kind,
            Kind::Failed);
  ::unsetenv("TMPDIR");
}

}  // namespace
}  // namespace tarnwick::platform
