// The game commands of both flavours against in-memory effects: which places are tried in
// which order, what is started, and the exact texts.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/game.hpp"
#include "game/game_commands.hpp"
#include "game/start_menu.hpp"
#include "game/testing/fakes.hpp"

namespace tarnwick::game {
namespace {

using testing::FakeEnvironment;
using testing::FakeFilesystem;
using testing::FakeProcesses;
using testing::ProcessCall;

// The Steam manifest used by the Windows cases. A test that leaves it out of `files` makes find()
// fall back to the fixed roots.
const std::string kManifest = "C:\\Program Files (x86)\\Steam\\steamapps\\libraryfolders.vdf";
const std::string kLocal = "C:\\Users\\ana\\AppData\\Local";

// Expects a root without a trailing separator, since it adds one unconditionally, unlike
// join_path.
std::string exe_under(const std::string& root) {
  return root + "\\steamapps\\common\\nanos-world\\NanosWorld.exe";
}

// Both flavours share one set of fakes and hold references to them, so a test can change the fakes
// after construction and the next call sees it. The fakes must stay declared before the two games.
struct Rig {
  FakeFilesystem fs;
  FakeEnvironment env;
  FakeProcesses processes;
  Game windows{GameFlavor::Windows, fs, env, processes};
  Game linux{GameFlavor::Linux, fs, env, processes};
};

TEST(FindNanosWorld, WindowsSearchOrder) {
  // Escaped twice: four backslashes in this source are two in the manifest and one in the parsed
  // root, so the second library is D:\Games\Steam.
  const std::string two_libraries =
      "\"path\"\t\t\"C:\\\\Program Files (x86)\\\\Steam\"\n\"path\"\t\t\"D:\\\\Games\\\\Steam\"\n";
  struct Case {
    const char* name;
    std::optional<std::string> manifest;
    std::vector<std::string> installed;  // executables present
    std::optional<std::string> local_app_data;
    std::optional<std::string> found;
  };
  // The installed list is a set of files, not a search order: in "fixed roots in order" E: is
  // written first, yet D:\SteamLibrary wins because candidate_roots lists it earlier. In the
  // non-UTF-8 case the second line, G:\Lib, is well formed and installed, but it is dropped with
  // the rest of the manifest, so the fixed root E:\Steam is found.
  const Case cases[] = {
      {"second manifest library",
       two_libraries,
       {exe_under("D:\\Games\\Steam")},
       kLocal,
       "D:\\Games\\Steam\\steamapps\\common\\nanos-world"},
      {"manifest library beats a fixed root",
       "\"path\" \"F:\\\\Lib\"\n",
       {exe_under("D:\\Steam"), exe_under("F:\\Lib")},
       kLocal,
       "F:\\Lib\\steamapps\\common\\nanos-world"},
      {"fixed roots in order",
       std::nullopt,
       {exe_under("E:\\SteamLibrary"), exe_under("D:\\SteamLibrary")},
       kLocal,
       "D:\\SteamLibrary\\steamapps\\common\\nanos-world"},
      {"trailing backslash root keeps its spelling",
       "\"path\" \"D:\\\\SteamLibrary\\\\\"\n",
       {"D:\\SteamLibrary\\steamapps\\common\\nanos-world\\NanosWorld.exe"},
       kLocal,
       "D:\\SteamLibrary\\steamapps\\common\\nanos-world"},
      {"stand-alone folder",
       std::nullopt,
       {kLocal + "\\NanosWorld\\NanosWorld.exe"},
       kLocal,
       kLocal + "\\NanosWorld"},
      {"stand-alone folder without LOCALAPPDATA",
       std::nullopt,
       {kLocal + "\\NanosWorld\\NanosWorld.exe"},
       std::nullopt,
       std::nullopt},
      {"manifest not UTF-8 is ignored whole",
       "\"path\" \"F:\\\\Jeux\\\\\xE9t\xE9\"\n\"path\" \"G:\\\\Lib\"\n",
       {exe_under("G:\\Lib"), exe_under("E:\\Steam")},
       kLocal,
       "E:\\Steam\\steamapps\\common\\nanos-world"},
      {"nothing anywhere", two_libraries, {}, kLocal, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new rig for each case, so no manifest or executable is left over from the one before.
    Rig rig;
    if (c.manifest) rig.fs.files[kManifest] = *c.manifest;
    for (const auto& exe : c.installed) rig.fs.existing.insert(exe);
    if (c.local_app_data) rig.env.values["LOCALAPPDATA"] = *c.local_app_data;
    EXPECT_EQ(rig.windows.find(), c.found) << c.name;
  }
}

TEST(FindNanosWorld, WindowsProbesEachPlaceOnceWhenNothingIsInstalled) {
  Rig rig;
  rig.env.values["LOCALAPPDATA"] = kLocal;
  EXPECT_EQ(rig.windows.find(), std::nullopt);
  // ElementsAre fixes both order and count: six fixed roots, then the stand-alone folder, with one
  // probe each. The manifest does not appear because find() reads it with read_file instead of
  // probing it with exists.
  EXPECT_THAT(rig.fs.probed,
              ::testing::ElementsAre(exe_under("C:\\Program Files (x86)\\Steam"),
                                     exe_under("C:\\Program Files\\Steam"), exe_under("D:\\Steam"),
                                     exe_under("D:\\SteamLibrary"), exe_under("E:\\Steam"),
                                     exe_under("E:\\SteamLibrary"),
                                     kLocal + "\\NanosWorld\\NanosWorld.exe"));
}

TEST(FindNanosWorld, LinuxReadsEverySteamRootUnderHome) {
  Rig rig;
  rig.env.values["HOME"] = "/home/ana";
  // Only the Flatpak location has a manifest here, so the library is found only if that location
  // is among those read.
  rig.fs.files
      ["/home/ana/.var/app/com.valvesoftware.Steam/.local/share/Steam/steamapps/"
       "libraryfolders.vdf"] = "\t\"path\"\t\t\"/mnt/games/SteamLibrary\"\n";
  // Both places hold the game. The library named by the manifest must win, as manifest roots are
  // tried before the fixed ones.
  rig.fs.existing.insert("/mnt/games/SteamLibrary/steamapps/common/nanos-world/NanosWorld.exe");
  rig.fs.existing.insert("/home/ana/.steam/steam/steamapps/common/nanos-world/NanosWorld.exe");
  EXPECT_EQ(rig.linux.find(), "/mnt/games/SteamLibrary/steamapps/common/nanos-world");

  // Removes the manifest but not the executables, which are kept in `existing`. The same search
  // now falls through to the fixed roots, and the cleared probe record shows which of them comes
  // first.
  rig.fs.files.clear();
  rig.fs.probed.clear();
  EXPECT_EQ(rig.linux.find(), "/home/ana/.steam/steam/steamapps/common/nanos-world");
  EXPECT_EQ(rig.fs.probed.front(),
            "/home/ana/.local/share/Steam/steamapps/common/nanos-world/NanosWorld.exe");

  // Without HOME the layout is built from a null home and offers no place at all, so nothing is
  // probed, not even a relative path.
  Rig homeless;
  EXPECT_EQ(homeless.linux.find(), std::nullopt);
  EXPECT_TRUE(homeless.fs.probed.empty());
}

TEST(CheckNanosWorld, LooksForTheExecutableEntryInTheFolderAsGiven) {
  Rig rig;
  // The bare "NanosWorld.exe" entry serves the empty folder: join_path gives the right part alone
  // when the left is empty.
  rig.fs.existing = {"D:\\NW\\NanosWorld.exe", "NanosWorld.exe", "/games/nw/NanosWorld.exe"};
  EXPECT_TRUE(rig.windows.check("D:\\NW"));
  EXPECT_TRUE(rig.windows.check("D:\\NW\\")) << "a trailing separator is not doubled";
  // The leading space stays in the joined path, which then matches no entry.
  EXPECT_FALSE(rig.windows.check(" D:\\NW")) << "not trimmed";
  EXPECT_TRUE(rig.windows.check("")) << "the empty folder is the working folder";
  EXPECT_FALSE(rig.windows.check("D:\\Other"));
  EXPECT_TRUE(rig.linux.check("/games/nw"));
}

TEST(LaunchNanosWorld, StartsTheExecutableInItsFolderWithExactlyTheArguments) {
  Rig rig;
  rig.fs.existing.insert("D:\\NW\\NanosWorld.exe");
  const std::vector<std::string> args{"+connect", "play.tarnwick.fr:7777"};
  EXPECT_TRUE(rig.windows.launch("D:\\NW", args));
  EXPECT_TRUE(rig.windows.launch("D:\\NW", {}));
  // The folder is passed on as the third field, the working directory, and an empty argument list
  // stays empty.
  EXPECT_THAT(rig.processes.started,
              ::testing::ElementsAre(ProcessCall{"D:\\NW\\NanosWorld.exe", args, "D:\\NW"},
                                     ProcessCall{"D:\\NW\\NanosWorld.exe", {}, "D:\\NW"}));
}

TEST(LaunchNanosWorld, RejectionTexts) {
  Rig rig;
  EXPECT_EQ(rig.windows.launch("D:\\Empty", {"+connect", "h:1"}).error(),
            "NanosWorld.exe introuvable dans le dossier configure.");
  // launch() returns at the missing executable, before it reaches start_detached.
  EXPECT_TRUE(rig.processes.started.empty());

  // The executable must exist here, or the first rejection would hide the start error. That error
  // text follows the prefix unchanged.
  rig.fs.existing.insert("D:\\NW\\NanosWorld.exe");
  rig.processes.start_error = "Access is denied. (os error 5)";
  EXPECT_EQ(rig.windows.launch("D:\\NW", {}).error(),
            "Impossible de lancer Nanos World: Access is denied. (os error 5)");
}

TEST(IsNanosWorldRunning, WindowsLooksForTheImageNameInTheProcessSnapshot) {
  using Names = std::vector<std::string>;
  struct Case {
    const char* name;
    std::optional<Names> images;
    bool running;
  };
  // The whole image name has to match, apart from ASCII letter case, so a longer name such as
  // "NanosWorld.exe.old" does not count. A snapshot that could not be taken, nullopt, reads as not
  // running.
  const Case cases[] = {
      {"among others", Names{"System", "explorer.exe", "NanosWorld.exe", "Tarnwick.exe"}, true},
      {"any letter case", Names{"NANOSWORLD.EXE"}, true},
      {"lower case", Names{"nanosworld.exe"}, true},
      {"only names that contain it", Names{"NanosWorld.exe.old", "MyNanosWorld.exe"}, false},
      {"without its extension", Names{"NanosWorld"}, false},
      {"nothing of it", Names{"System", "Tarnwick.exe"}, false},
      {"no snapshot", std::nullopt, false},
  };
  for (const auto& c : cases) {
    Rig rig;
    rig.processes.image_names = c.images;
    EXPECT_EQ(rig.windows.is_running(), c.running) << c.name;
    // One question takes exactly one snapshot.
    EXPECT_EQ(rig.processes.snapshots, 1) << c.name;
    EXPECT_TRUE(rig.processes.started.empty() && rig.processes.hidden.empty())
        << "no program is started to ask";
  }
}

TEST(IsNanosWorldRunning, LinuxLooksAtNamesAndCommandLinesOfLiveProcesses) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    std::string stat, comm, cmdline;
    bool running;
  };
  // The `s` suffix keeps the NUL bytes that separate arguments; a plain literal would be cut at
  // the first one. In the reaping case the last ')' of "7 (NanosWorld.exe) Z 1" is at index 17, so
  // the state is read at index 19: 'Z', and the entry is skipped although its name matches.
  const Case cases[] = {
      {"wine names the process after the image", "7 (NanosWorld.exe) S 1", "NanosWorld.exe\n",
       "C:\\g\\NanosWorld.exe\0"s, true},
      {"command line in another case", "7 (wine) S 1", "wine64\n",
       "wine\0Z:\\g\\NANOSWORLD.EXE\0+connect\0"s, true},
      {"ended but not reaped", "7 (NanosWorld.exe) Z 1", "NanosWorld.exe\n", "", false},
      {"other program", "7 (bash) S 1", "bash\n", "bash\0"s, false},
  };
  for (const auto& c : cases) {
    Rig rig;
    // "self" and "cpuinfo" are not all digits, so they are passed over and only /proc/7 is read.
    rig.fs.folders["/proc"] = {"self", "7", "cpuinfo"};
    rig.fs.files["/proc/7/stat"] = c.stat;
    rig.fs.files["/proc/7/comm"] = c.comm;
    rig.fs.files["/proc/7/cmdline"] = c.cmdline;
    EXPECT_EQ(rig.linux.is_running(), c.running) << c.name;
    EXPECT_EQ(rig.processes.snapshots, 0);
  }
}

// Must agree with the APPDATA value set in the test below, because the code builds this path from
// it.
const std::string kShortcut =
    "C:\\Users\\ana\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\Tarnwick.lnk";

TEST(StartMenu, WindowsRunsPowerShellHiddenOnlyWhenTheShortcutIsMissing) {
  Rig rig;
  rig.env.values["APPDATA"] = "C:\\Users\\ana\\AppData\\Roaming";
  rig.windows.ensure_start_menu_entry();
  // An assertion that stops the test, since the next lines index the first hidden call.
  ASSERT_EQ(rig.processes.hidden.size(), 1u);
  EXPECT_EQ(rig.processes.hidden[0].program, "powershell.exe");
  // The script gets the shortcut path, the running executable and that executable's parent folder,
  // in this order.
  EXPECT_THAT(
      rig.processes.hidden[0].args,
      ::testing::ElementsAre(
          "-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command",
          shortcut_script(kShortcut, "C:\\Games\\Tarnwick\\Tarnwick.exe", "C:\\Games\\Tarnwick")));

  // Once the shortcut exists, the second call returns before it asks for the executable, and the
  // count stays at 1.
  rig.fs.existing.insert(kShortcut);
  rig.windows.ensure_start_menu_entry();
  EXPECT_EQ(rig.processes.hidden.size(), 1u)
      << "an existing entry, whatever it points to, is left alone";
}

TEST(StartMenu, WindowsStopsQuietlyWithoutWhatItNeeds) {
  // Each rig lacks one thing, in the order the code needs them: the data folder, then the
  // executable's path, then a PowerShell that starts.
  Rig no_appdata;
  no_appdata.windows.ensure_start_menu_entry();
  EXPECT_TRUE(no_appdata.processes.hidden.empty());

  Rig no_executable;
  no_executable.env.values["APPDATA"] = "C:\\R";
  no_executable.processes.executable.reset();
  no_executable.windows.ensure_start_menu_entry();
  EXPECT_TRUE(no_executable.processes.hidden.empty());

  Rig powershell_missing;
  powershell_missing.env.values["APPDATA"] = "C:\\R";
  powershell_missing.processes.hidden_starts = false;
  powershell_missing.windows.ensure_start_menu_entry();  // nothing to see: it just returns
  // The attempt was made and recorded; its failure is ignored and does not reach the caller.
  EXPECT_EQ(powershell_missing.processes.hidden.size(), 1u);
}

TEST(StartMenu, LinuxWritesTheDesktopEntryOnceUnderTheDataFolder) {
  Rig rig;
  rig.env.values["HOME"] = "/home/ana";
  rig.processes.executable = "/opt/tarnwick/tarnwick";
  rig.linux.ensure_start_menu_entry();
  // Repeated on purpose: a second start must not add another file.
  rig.linux.ensure_start_menu_entry();
  ASSERT_EQ(rig.fs.created.size(), 1u);
  EXPECT_EQ(rig.fs.created.begin()->first,
            "/home/ana/.local/share/applications/com.ostrelyn.launcher.desktop");
  EXPECT_EQ(rig.fs.created.begin()->second,
            *desktop_entry("/opt/tarnwick/tarnwick", "/opt/tarnwick"));

  // XDG_DATA_HOME takes precedence over the .local/share folder under HOME when both are set.
  Rig xdg;
  xdg.env.values = {{"HOME", "/home/ana"}, {"XDG_DATA_HOME", "/data"}};
  xdg.processes.executable = "/opt/tarnwick/tarnwick";
  xdg.linux.ensure_start_menu_entry();
  EXPECT_TRUE(xdg.fs.created.contains("/data/applications/com.ostrelyn.launcher.desktop"));
  EXPECT_TRUE(xdg.processes.hidden.empty());
}

TEST(GameCommands, ResultsAndRejectionsAsJson) {
  Rig rig;
  // The tests below rely on positions: 0 finds, 1 checks, 2 launches, 3 tells whether the game
  // runs. The specs use rig.windows, so the rig must outlive them.
  const auto specs = game_commands(rig.windows);
  // Runs the command body directly, without the dispatcher's argument check, so the arguments
  // given here must already be well formed.
  auto run = [&](std::size_t i, const Json& args) { return specs[i].run(args); };

  EXPECT_EQ(run(0, Json::object()).value(), nullptr);
  // A folder without the game is an ordinary false, while launching from it, next, is a rejection
  // with a text.
  EXPECT_EQ(run(1, {{"folderPath", "D:\\NW"}}).value(), false);
  const auto missing = run(2, {{"folderPath", "D:\\NW"}, {"args", Json::array()}});
  EXPECT_FALSE(missing.is_ok());
  EXPECT_EQ(missing.error(), "NanosWorld.exe introuvable dans le dossier configure.");

  rig.fs.existing.insert("D:\\NW\\NanosWorld.exe");
  EXPECT_EQ(run(0, Json::object()).value(), nullptr) << "D:\\NW is no library place";
  EXPECT_EQ(run(1, {{"folderPath", "D:\\NW"}}).value(), true);
  const auto launched = run(2, {{"folderPath", "D:\\NW"}, {"args", {"+connect", "h:7777"}}});
  EXPECT_TRUE(launched.is_ok());
  // A successful launch has no result of its own and answers null, just like a search that finds
  // nothing; is_ok tells success from rejection.
  EXPECT_EQ(launched.value(), nullptr);
  EXPECT_EQ(rig.processes.started.back().args, (std::vector<std::string>{"+connect", "h:7777"}));

  rig.processes.image_names = std::vector<std::string>{"NanosWorld.exe"};
  EXPECT_EQ(run(3, Json::object()).value(), true);
}

}  // namespace
}  // namespace tarnwick::game
