/*
 * Runs user_folder over a table of small, made-up environments and compares the folder it names
 * with the expected text. Every row passes its own variables and its own Os, so the Windows rows
 * run on Linux too and the result does not depend on the machine running the test.
 */
#include "platform/user_folders.hpp"

#include <gtest/gtest.h>

#include <map>

#include "platform/map_environment.hpp"

namespace tarnwick::platform {
namespace {

// A relative value counts as unset: XDG_CONFIG_HOME "c" gives way to HOME, and HOME "/h/" yields
// "/h/.config" with a single slash. With only HOME "h" there is nothing left to fall back on, so
// no folder is returned. On Windows a network path such as \\srv\L does count as absolute.
TEST(UserFolders, FollowEachSystemsRulesAndRefuseRelativeFolders) {
  const struct {
    const char* name;
    UserFolder folder;
    Os os;
    std::map<std::string, std::string> env;
    std::optional<std::string> expected;
  } cases[] = {
      {"config from XDG",
       UserFolder::Config,
       Os::Linux,
       {{"XDG_CONFIG_HOME", "/c"}, {"HOME", "/h"}},
       "/c"},
      {"config below home", UserFolder::Config, Os::Linux, {{"HOME", "/h"}}, "/h/.config"},
      {"relative XDG falls back to home",
       UserFolder::Config,
       Os::Linux,
       {{"XDG_CONFIG_HOME", "c"}, {"HOME", "/h/"}},
       "/h/.config"},
      {"no home, no folder", UserFolder::Config, Os::Linux, {{"HOME", "h"}}, std::nullopt},
      {"data below home", UserFolder::Data, Os::Linux, {{"HOME", "/h"}}, "/h/.local/share"},
      {"local data is data", UserFolder::LocalData, Os::Linux, {{"XDG_DATA_HOME", "/d"}}, "/d"},
      {"state below home", UserFolder::State, Os::Linux, {{"HOME", "/h"}}, "/h/.local/state"},
      {"cache from XDG", UserFolder::Cache, Os::Linux, {{"XDG_CACHE_HOME", "/k"}}, "/k"},
      {"runtime has no default", UserFolder::Runtime, Os::Linux, {{"HOME", "/h"}}, std::nullopt},
      {"runtime from XDG",
       UserFolder::Runtime,
       Os::Linux,
       {{"XDG_RUNTIME_DIR", "/run/u"}},
       "/run/u"},
      {"roaming config",
       UserFolder::Config,
       Os::Windows,
       {{"APPDATA", "C:\\Users\\A\\AppData\\Roaming"}},
       "C:\\Users\\A\\AppData\\Roaming"},
      {"roaming data", UserFolder::Data, Os::Windows, {{"APPDATA", "C:\\R"}}, "C:\\R"},
      {"local data",
       UserFolder::LocalData,
       Os::Windows,
       {{"LOCALAPPDATA", "\\\\srv\\L"}},
       "\\\\srv\\L"},
      {"state is local",
       UserFolder::State,
       Os::Windows,
       {{"APPDATA", "C:\\R"}, {"LOCALAPPDATA", "C:\\L"}},
       "C:\\L"},
      {"no home fallback on Windows",
       UserFolder::Cache,
       Os::Windows,
       {{"HOME", "C:\\Users\\A"}},
       std::nullopt},
      {"relative APPDATA", UserFolder::Config, Os::Windows, {{"APPDATA", "Roaming"}}, std::nullopt},
      {"no runtime folder on Windows",
       UserFolder::Runtime,
       Os::Windows,
       {{"XDG_RUNTIME_DIR", "C:\\run"}},
       std::nullopt},
  };
  for (const auto& c : cases) {
    // The row's name goes into the message because every failure reports this same line; EXPECT
    // lets the later rows still run.
    EXPECT_EQ(user_folder(c.folder, MapEnvironment(c.env), c.os), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tarnwick::platform
