/*
 * Runs install_executable on real files and checks both the executable's content and, for most
 * outcomes, the full listing of its folder. The fixture places a script printing 1.0.51 at
 * bin/tarnwick as the running version. Packages are built outside bin, so an extra name in there
 * can only come from the install.
 */
#include "update/install.hpp"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "update/test_support.hpp"

namespace tarnwick::update {
namespace {

using namespace testing;

std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Directory iteration has no fixed order, so the names are sorted before they are compared.
  std::sort(names.begin(), names.end());
  return names;
}

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = TestHome::dir("install");
    fs::create_directories(dir / "bin");
    exe = dir / "bin" / "tarnwick";
    write_text(exe, "#!/bin/sh\necho 1.0.51\n");
    fs::permissions(exe, fs::perms(0750));
  }
  fs::path package(const std::string& name, std::string_view bytes) {
    write_text(dir / name, bytes);
    return dir / name;
  }
  // A tar archive made by the real tar tool, with the new executable inside `folder`.
  fs::path archive(bool gzip, const std::string& member) {
    fs::path stage = dir / "stage";
    fs::create_directories(stage / "tarnwick-1.0.52");
    write_text(stage / "tarnwick-1.0.52" / "README", "read me\n");
    // `member` decides whether the archive holds the executable's name. The stage folder is not
    // emptied between calls, so files of an earlier call are packed as well; the archive without
    // the executable must therefore be built before one that has it.
    write_text(stage / "tarnwick-1.0.52" / member, "#!/bin/sh\necho 1.0.52\n");
    fs::path out = dir / (gzip ? "pkg.tar.gz" : "pkg.tar");
    auto r =
        run({"tar", gzip ? "-czf" : "-cf", out.string(), "-C", stage.string(), "tarnwick-1.0.52"});
    EXPECT_EQ(r.status, 0) << r.output;
    return out;
  }

  fs::path dir, exe;
};

TEST_F(InstallTest, ReplacesTheExecutableFromEveryPackageForm) {
  const std::pair<const char*, std::function<fs::path()>> forms[] = {
      {"executable", [&] { return package("new", "#!/bin/sh\necho 1.0.52\n"); }},
      {"tar", [&] { return archive(false, "tarnwick"); }},
      {"tar.gz", [&] { return archive(true, "tarnwick"); }},
  };
  for (const auto& [name, make] : forms) {
    SCOPED_TRACE(name);
    // Puts the old version back, so that a form which changes nothing cannot pass on the previous
    // form's result.
    write_text(exe, "#!/bin/sh\necho 1.0.51\n");
    auto outcome = install_executable(make(), exe);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(read_text(exe), "#!/bin/sh\necho 1.0.52\n");
    // The packages do not ask for 0750, so finding it here shows that the old file's mode was
    // carried over.
    EXPECT_EQ(fs::status(exe).permissions() & fs::perms::all, fs::perms(0750));
    EXPECT_EQ(run({exe.string()}).output, "1.0.52\n");
    EXPECT_EQ(names_in(dir / "bin"), std::vector<std::string>{"tarnwick"});
  }
}

TEST_F(InstallTest, AFailedInstallLeavesTheRunningExecutableAsItWas) {
  const std::string before = read_text(exe);
  const std::pair<const char*, std::function<fs::path()>> bad[] = {
      {"archive without the executable", [&] { return archive(true, "something-else"); }},
      {"not a package", [&] { return package("junk", std::string(600, 'j')); }},
      {"truncated archive",
       [&] {
         // Tar works in blocks of 512 bytes, so 700 bytes are one whole block and 188 bytes of the
         // next: the archive starts properly and breaks off inside a block.
         std::string whole = read_text(archive(false, "tarnwick"));
         return package("cut.tar", whole.substr(0, 700));
       }},
      {"missing package", [&] { return dir / "nowhere"; }},
  };
  for (const auto& [name, make] : bad) {
    SCOPED_TRACE(name);
    auto outcome = install_executable(make(), exe);
    EXPECT_FALSE(outcome);
    EXPECT_EQ(read_text(exe), before);
    EXPECT_EQ(names_in(dir / "bin"), std::vector<std::string>{"tarnwick"});
  }
}

TEST_F(InstallTest, AFolderThatRefusesWritesIsReportedNotBroken) {
  if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
  // Without write permission on the folder no new file can be created beside the executable,
  // although the executable itself is untouched.
  fs::permissions(dir / "bin", fs::perms(0555));
  auto outcome = install_executable(package("new", "#!/bin/sh\necho 1.0.52\n"), exe);
  // Restored before the assertions, since a failed ASSERT would return and leave the folder
  // read-only.
  fs::permissions(dir / "bin", fs::perms(0755));
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("does not accept the new executable"), std::string::npos)
      << outcome.error();
  EXPECT_EQ(read_text(exe), "#!/bin/sh\necho 1.0.51\n");
}

}  // namespace
}  // namespace tarnwick::update

namespace tarnwick::update {
namespace {

TEST(InstallRename, AFailedReplacementRemovesTheNewFile) {
  // A folder where the executable should be: everything works up to the final rename.
  fs::path dir = testing::TestHome::dir("rename");
  // A file cannot be renamed over a directory, which makes the last step fail for every user, root
  // included.
  fs::create_directories(dir / "bin" / "tarnwick");
  testing::write_text(dir / "bin" / "tarnwick" / "keep", "x");
  testing::write_text(dir / "new", "#!/bin/sh\necho 1.0.52\n");
  auto outcome = install_executable(dir / "new", dir / "bin" / "tarnwick");
  ASSERT_FALSE(outcome);
  EXPECT_NE(outcome.error().find("could not be replaced"), std::string::npos) << outcome.error();
  // The folder holds nothing but the directory, so the file written for the rename was removed
  // again.
  EXPECT_EQ(names_in(dir / "bin"), std::vector<std::string>{"tarnwick"});
  EXPECT_TRUE(fs::exists(dir / "bin" / "tarnwick" / "keep"));
}

}  // namespace
}  // namespace tarnwick::update
