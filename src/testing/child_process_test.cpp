/*
 * Exercises Child and run() on real programs such as sh, cat and sleep, then checks that TempHome
 * keeps its folders under one root and cleans up. The long sleeps never run their course, since a
 * child is killed explicitly or by its destructor.
 */
#include "testing/child_process.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "testing/temp_home.hpp"
#include "testing/text_files.hpp"

namespace tarnwick::testing {
namespace {

TEST(Child, ReportsTheExitCodeOrMinusTheSignal) {
  Child exits({"sh", "-c", "exit 7"});
  EXPECT_EQ(exits.wait(), 7);
  Child killed({"sleep", "60"});
  EXPECT_TRUE(killed.running());
  killed.kill_now();
  EXPECT_EQ(killed.wait(), -SIGKILL);
  // status() only reads what wait() recorded.
  EXPECT_EQ(killed.status(), -SIGKILL);
}

TEST(Child, ReadsLinesUntilTheOutputEnds) {
  Child child({"sh", "-c", "echo one; echo two; printf three"});
  EXPECT_EQ(child.line(), "one");
  EXPECT_EQ(child.line(), "two");
  // The last text has no newline and still counts as a line; only the next call reports the end.
  EXPECT_EQ(child.line(), "three");
  EXPECT_EQ(child.line(), std::nullopt);
}

TEST(Child, GivesUpOnALineAtTheDeadline) {
  Child silent({"sleep", "60"});
  // With no time left, line() returns before it polls.
  EXPECT_EQ(silent.line(std::chrono::seconds(0)), std::nullopt);
  EXPECT_EQ(silent.wait_exit(std::chrono::seconds(0)), std::nullopt);
}

TEST(Child, RunsWithTheHomesVariablesOverItsOwn) {
  TempHome home;
  auto env = home.environment();
  env["TARNWICK_CHILD_TEST"] = "set";
  // ${PATH:+path} prints "path" only if PATH is set and not empty, which shows that inherited
  // variables survive the overrides.
  Child child({"sh", "-c", "echo \"$HOME|$TARNWICK_CHILD_TEST|${PATH:+path}\""},
              {.environment = env});
  EXPECT_EQ(child.line(), home.home().string() + "|set|path");
}

TEST(Child, HoldsStdinOpenUntilClosed) {
  Child cat({"cat"});
  EXPECT_TRUE(cat.running());
  // cat exits with 0 once its input ends, which needs this pipe's write end closed.
  cat.close_stdin();
  EXPECT_EQ(cat.wait_exit(), 0);
}

TEST(Child, WritesBothStreamsToAFileOrThePipe) {
  TempHome home;
  const auto file = home.root() / "out.txt";
  Child to_file({"sh", "-c", "echo out; echo err >&2"},
                {.output = ChildOutput::to_file, .file = file});
  EXPECT_EQ(to_file.wait(), 0);
  EXPECT_EQ(read_text(file), "out\nerr\n");
  EXPECT_EQ(run({"sh", "-c", "echo out; echo err >&2; exit 3"}).output, "out\nerr\n");
  EXPECT_EQ(run({"sh", "-c", "exit 3"}).status, 3);
}

TEST(Child, SaysSoWhenTheProgramCannotStart) {
  Child missing({"/nonexistent/program"});
  EXPECT_FALSE(missing.started());
  EXPECT_EQ(run({"/nonexistent/program"}).status, -1);
}

TEST(TempHome, PointsEveryFolderInsideItsRootAndRemovesIt) {
  std::filesystem::path root;
  {
    TempHome home;
    root = home.root();
    auto folders = home.environment();
    // Left out because the loop expects the root's path inside each remaining value.
    folders.erase("NO_AT_BRIDGE");
    for (const auto& [name, value] : folders)
      EXPECT_NE(value.find(root.string()), std::string::npos) << name;
    EXPECT_TRUE(std::filesystem::is_directory(home.config()));
  }
  // Checked after the inner scope, once home's destructor has run.
  EXPECT_FALSE(std::filesystem::exists(root));
}

}  // namespace
}  // namespace tarnwick::testing
