// The game commands against this machine for real: a stand-in NanosWorld.exe is started
// and tells what it received; the process table (Linux) or the system's process snapshot
// (Windows, under wine) answers the running check; the Start-menu step writes where it should.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <random>
#include <thread>

#include "game/game.hpp"
#include "game/game_commands.hpp"
#include "game/start_menu.hpp"

#ifdef _WIN32
#include <windows.h>
#endif

namespace tarnwick::game {
namespace {

namespace fs = std::filesystem;

// Goes through u8string because string() on Windows gives the text in the system's code page,
// which may lack characters of the path.
std::string utf8_of(const fs::path& path) {
  const auto text = path.u8string();
  return std::string(text.begin(), text.end());
}
fs::path path_of(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// An empty value removes the variable, and get_env reads a missing one as empty, so a value saved
// with get_env can be put back with set_env even if it was not set before.
void set_env(const std::string& name, const std::string& value) {
#ifdef _WIN32
  SetEnvironmentVariableW(path_of(name).wstring().c_str(),
                          value.empty() ? nullptr : path_of(value).wstring().c_str());
#else
  if (value.empty()) {
    ::unsetenv(name.c_str());
  } else {
    ::setenv(name.c_str(), value.c_str(), 1);
  }
#endif
}

std::string get_env(const std::string& name) {
  return platform::system_environment().get(name).value_or("");
}

// A build path as this program sees it: under wine the Linux file system is drive Z:.
fs::path build_path(const std::string& path) {
#ifdef _WIN32
  if (path.starts_with('/')) {
    std::string on_drive_z = "Z:" + path;
    std::replace(on_drive_z.begin(), on_drive_z.end(), '/', '\\');
    return path_of(on_drive_z);
  }
#endif
  return path_of(path);
}

// The random number keeps apart folders made with the same hint, also by test programs running at
// the same time. The caller has to remove the folder.
fs::path fresh_folder(const std::string& hint) {
  std::random_device random;
  fs::path dir = fs::temp_directory_path() / ("tarnwick-" + hint + "-" + std::to_string(random()));
  fs::create_directories(dir);
  return dir;
}

// Every test of this program runs with its own home and data folders.
class TemporaryHome : public ::testing::Environment {
 public:
  void SetUp() override {
    root_ = fresh_folder("home");
    for (const char* name : {"HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                             "APPDATA", "LOCALAPPDATA"}) {
      // Each variable gets a folder of its own, named after it, so a file written under the wrong
      // one does not turn up where a test looks.
      fs::create_directories(root_ / name);
      set_env(name, utf8_of(root_ / name));
    }
  }
  void TearDown() override {
    // With an error code, remove_all reports a failure there instead of throwing, so a file still
    // in use does not upset the end of the run.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
};
// GoogleTest takes ownership of the object and deletes it. Registering during static
// initialisation puts it in place before the tests start, and SetUp then runs ahead of the first
// one.
[[maybe_unused]] auto* const temporary_home =
    ::testing::AddGlobalTestEnvironment(new TemporaryHome);

// Waits until `condition` holds; fails the test when it never does.
bool eventually(const std::function<bool()>& condition) {
  // The steady clock keeps the 60 seconds unaffected by changes to the system time. The result is
  // only returned, so a caller has to assert it.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Undoes the recorder's hex: 4f27 gives O'. An empty line gives an empty string, which is how an
// empty argument comes through.
std::string unhex(const std::string& line) {
  std::string out;
  for (std::size_t i = 0; i + 1 < line.size(); i += 2)
    out.push_back(static_cast<char>(std::stoi(line.substr(i, 2), nullptr, 16)));
  return out;
}

struct Record {
  std::string cwd;
  std::vector<std::string> args;
  std::vector<std::string> split;  // Windows: CommandLineToArgvW's reading of the same line
};

// Reads the recorder's format: the working folder first, then one argument per line. The word
// split cannot be mistaken for an argument, since s, p, l, i and t are not hex digits; without
// that line, as on Linux, the split list stays empty.
Record read_record(const fs::path& file) {
  std::ifstream in(file);
  Record record;
  std::string line;
  std::getline(in, line);
  record.cwd = unhex(line);
  bool split = false;
  while (std::getline(in, line)) {
    if (line == "split") {
      split = true;
      continue;
    }
    (split ? record.split : record.args).push_back(unhex(line));
  }
  return record;
}

// A game folder holding the stand-in game, with a name that needs quoting.
struct GameFolder {
  // root has to be declared first, because members are initialised in order of declaration and the
  // other two paths are built from it.
  fs::path root = fresh_folder("game");
  fs::path folder = root / "Nanos World's folder";
  fs::path record = root / "record.txt";

  GameFolder() {
    fs::create_directories(folder);
    fs::copy_file(build_path(TARNWICK_RECORDER), folder / "NanosWorld.exe");
    // A started game inherits this variable, so a GameFolder must exist before anything is
    // launched. It is one setting for the whole process, so two of these objects at once would
    // share the later record path.
    set_env("TARNWICK_RECORD", utf8_of(record));
  }
  // Clears TARNWICK_HOLD as well, which a test may have set, so that a game started by a later
  // test does not wait for a file.
  ~GameFolder() {
    set_env("TARNWICK_RECORD", "");
    set_env("TARNWICK_HOLD", "");
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

// The French prefix, the system's words, then its error number. (GoogleTest's regular
// expressions on Windows know \d but no brackets.)
#ifdef _WIN32
const std::string kSystemRefusal = "Impossible de lancer Nanos World: .+ \\(os error \\d+\\)";
#else
const std::string kSystemRefusal = "Impossible de lancer Nanos World: .+ \\(os error [0-9]+\\)";
#endif

// Built on the first call, which comes from inside a test and so after TemporaryHome has replaced
// the home and data variables.
const Game& machine_game() {
  static const Game game(native_game_flavor(), platform::system_filesystem(),
                         platform::system_environment(), platform::system_processes());
  return game;
}

TEST(LaunchOnThisMachine, EachArgumentArrivesWholeInTheGameFolder) {
  // These are the arguments that careless quoting breaks: empty ones, quotes, and backslashes
  // before a closing quote, which Windows would read as escaping that quote. The accented literal
  // is in two parts because the letter a is a hex digit and would otherwise be taken into the
  // escape \xA9.
  const std::vector<std::vector<std::string>> cases = {
      {"+connect", "play.tarnwick.fr:7777"},
      {},
      {"two words", "tab\there", ""},
      {"say \"hi\"", "\"", "\"\"", "a\\\"b"},
      {"C:\\dir with space\\", "trailing\\", "back\\\\slashes\\\\", "D:\\no space\\\\"},
      {"L\xC3\xA9"
       "a \xE2\x80\x94 \xE6\x9D\xB1\xE4\xBA\xAC",
       "O'Brien"},
  };
  for (const auto& args : cases) {
    // A new folder for each case means a new record path, so the wait below cannot be satisfied by
    // the record of the case before.
    GameFolder game;
    ASSERT_TRUE(machine_game().launch(utf8_of(game.folder), args));
    // launch does not wait for the game, hence the polling. The record gets its name only once it
    // is fully written, so it can be read as soon as it exists.
    ASSERT_TRUE(eventually([&] { return fs::exists(game.record); }));
    const Record record = read_record(game.record);
    EXPECT_EQ(record.args, args);
#ifdef _WIN32
    EXPECT_EQ(record.split, args) << "the system's own split reads the same arguments";
#endif
    // Compares the folders themselves and not their spelling, as the system may report the
    // temporary folder by another path, for instance with a link resolved.
    EXPECT_TRUE(fs::equivalent(path_of(record.cwd), game.folder)) << record.cwd;
  }
}

TEST(LaunchOnThisMachine, RejectionTexts) {
  GameFolder game;
  const fs::path empty = game.root / "empty";
  fs::create_directories(empty);
  EXPECT_EQ(machine_game().launch(utf8_of(empty), {"+connect", "h:1"}).error(),
            "NanosWorld.exe introuvable dans le dossier configure.");
  EXPECT_FALSE(machine_game().check(utf8_of(empty)));

  // An entry of that name that is a folder passes the check but cannot be started.
  const fs::path folder_named_exe = game.root / "odd";
  fs::create_directories(folder_named_exe / "NanosWorld.exe");
  EXPECT_TRUE(machine_game().check(utf8_of(folder_named_exe)));
  const auto refused = machine_game().launch(utf8_of(folder_named_exe), {});
  ASSERT_FALSE(refused);
  EXPECT_THAT(refused.error(), ::testing::MatchesRegex(kSystemRefusal));

  // No command line can carry NUL: refused by the system's own rule, nothing started.
  const auto nul = machine_game().launch(utf8_of(game.folder), {std::string("a\0b", 3)});
  ASSERT_FALSE(nul);
  EXPECT_THAT(nul.error(), ::testing::MatchesRegex(kSystemRefusal));
  EXPECT_FALSE(fs::exists(game.record));
}

TEST(FindOnThisMachine, FindsTheGameWhereThisPlatformKeepsIt) {
  GameFolder game;
  EXPECT_EQ(machine_game().find(), std::nullopt);
#ifdef _WIN32
  // The stand-alone installation under the local application data.
  const fs::path standalone = path_of(get_env("LOCALAPPDATA")) / "NanosWorld";
  fs::create_directories(standalone);
  fs::copy_file(game.folder / "NanosWorld.exe", standalone / "NanosWorld.exe");
  EXPECT_EQ(machine_game().find(), utf8_of(standalone));
  fs::remove_all(standalone);
#else
  // A library listed in Steam's manifest under the home folder.
  const fs::path library = game.root / "Steam Library";
  fs::create_directories(library / "steamapps" / "common");
  // The game is moved, not copied, to the place under the library root that game_folder_of names.
  // It is still below game.root, so the destructor removes it.
  fs::rename(game.folder, library / "steamapps" / "common" / "nanos-world");
  const fs::path manifest =
      path_of(get_env("HOME")) / ".steam" / "steam" / "steamapps" / "libraryfolders.vdf";
  fs::create_directories(manifest.parent_path());
  // The temporary stream closes at the end of the statement, so the manifest is complete before
  // find reads it. The path line is indented and nested as in a real one.
  std::ofstream(manifest) << "\"libraryfolders\"\n{\n\t\"0\"\n\t{\n\t\t\"path\"\t\t\""
                          << utf8_of(library) << "\"\n\t}\n}\n";
  EXPECT_EQ(machine_game().find(), utf8_of(library / "steamapps" / "common" / "nanos-world"));
  // The home is shared by the whole program, so the manifest has to go, both for the last check
  // here and for other tests.
  fs::remove_all(path_of(get_env("HOME")) / ".steam");
#endif
  EXPECT_EQ(machine_game().find(), std::nullopt);
}

TEST(CheckOnThisMachine, EmptyFolderTextMeansTheWorkingFolder) {
  GameFolder game;
  const fs::path before = fs::current_path();
  fs::current_path(game.folder);
  EXPECT_TRUE(machine_game().check(""));
  fs::current_path(game.root);
  EXPECT_FALSE(machine_game().check(""));
  fs::current_path(before);
}

// Starts the stand-in game at `executable`, from its folder, to stay until `hold` exists; true
// once it runs.
bool start_held(const GameFolder& game, const fs::path& executable, const fs::path& hold) {
  set_env("TARNWICK_HOLD", utf8_of(hold));
  return platform::system_processes().start_detached(utf8_of(executable), {"+connect", "h:1"},
                                                     utf8_of(executable.parent_path())) &&
         eventually([&] { return fs::exists(game.record); });
}

TEST(RunningOnThisMachine, SeesTheGameWhileItRuns) {
  // Stand-in games of tests running beside this one end on their own.
  EXPECT_TRUE(eventually([] { return !machine_game().is_running(); }));
  GameFolder game;
  const fs::path hold = game.root / "release";
  ASSERT_TRUE(start_held(game, game.folder / "NanosWorld.exe", hold));
  EXPECT_TRUE(machine_game().is_running());
  std::ofstream(hold) << "go";
  EXPECT_TRUE(eventually([] { return !machine_game().is_running(); }));
}

#ifdef _WIN32
// The check starts no program: a tasklist first on PATH that hangs (as a stuck one does)
// neither runs nor holds the answer, which names the game under any letter case of its image.
TEST(RunningOnThisMachine, StartsNoProgramAndMatchesTheImageNameInAnyLetterCase) {
  EXPECT_TRUE(eventually([] { return !machine_game().is_running(); }));
  GameFolder game;
  const fs::path hold = game.root / "release";
  const fs::path other_case = game.root / "other case" / "nanosWORLD.EXE";
  fs::create_directories(other_case.parent_path());
  fs::copy_file(build_path(TARNWICK_RECORDER), other_case);
  ASSERT_TRUE(start_held(game, other_case, hold));
  EXPECT_TRUE(machine_game().is_running()) << "image names match in any letter case";

  const fs::path tools = game.root / "tools";
  fs::create_directories(tools);
  fs::copy_file(build_path(TARNWICK_RECORDER), tools / "tasklist.exe");
  fs::remove(game.record);
  const std::string path = get_env("PATH");
  set_env("PATH", utf8_of(tools) + ";" + path);
  std::promise<bool> answer;
  auto answered = answer.get_future();
  std::thread query([&] { answer.set_value(machine_game().is_running()); });
  const bool in_time = answered.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
  EXPECT_TRUE(in_time) << "the running check waits on a program that hangs";
  EXPECT_FALSE(fs::exists(game.record)) << "the running check started a program";
  std::ofstream(hold) << "go";  // lets the game, and a tasklist that ran, end
  query.join();
  set_env("PATH", path);
  EXPECT_TRUE(answered.get());
  EXPECT_TRUE(eventually([] { return !machine_game().is_running(); }));
}

TEST(StartMenuOnThisMachine, PowerShellGetsTheScriptOnlyWhenTheShortcutIsMissing) {
  // A stand-in powershell.exe first on PATH records what it is asked to run.
  GameFolder game;
  const fs::path tools = game.root / "tools";
  fs::create_directories(tools);
  fs::copy_file(build_path(TARNWICK_RECORDER), tools / "powershell.exe");
  const std::string path = get_env("PATH");
  set_env("PATH", utf8_of(tools) + ";" + path);

  run_start_menu_step();
  ASSERT_TRUE(fs::exists(game.record)) << "the step waits for PowerShell";
  const std::string appdata = get_env("APPDATA");
  const std::string shortcut = appdata + "\\Microsoft\\Windows\\Start Menu\\Programs\\Tarnwick.lnk";
  const std::string exe = *platform::system_processes().current_executable();
  const std::string folder = exe.substr(0, exe.rfind('\\'));
  EXPECT_THAT(read_record(game.record).args,
              ::testing::ElementsAre("-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden",
                                     "-Command", shortcut_script(shortcut, exe, folder)));

  fs::remove(game.record);
  fs::create_directories(path_of(shortcut).parent_path());
  std::ofstream(path_of(shortcut)) << "made elsewhere";
  run_start_menu_step();
  EXPECT_FALSE(fs::exists(game.record));
  set_env("PATH", path);
}
#else
TEST(StartMenuOnThisMachine, DesktopEntryIsWrittenOnceAndNeverUpdated) {
  const fs::path entry =
      path_of(get_env("XDG_DATA_HOME")) / "applications" / "com.ostrelyn.launcher.desktop";
  ASSERT_FALSE(fs::exists(entry));
  run_start_menu_step();
  const std::string exe = *platform::system_processes().current_executable();
  std::ifstream in(entry);
  const std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_EQ(written, desktop_entry(exe, utf8_of(path_of(exe).parent_path())));
  EXPECT_THAT(written, ::testing::HasSubstr(
                           "MimeType=x-scheme-handler/tarnwick;x-scheme-handler/tarnwick-rp;\n"));
  // The desktop's own checker (desktop-file-utils) accepts it.
  EXPECT_EQ(std::system(("desktop-file-validate '" + utf8_of(entry) + "'").c_str()), 0) << written;

  std::ofstream(entry) << "edited by the user";
  run_start_menu_step();
  std::ifstream again(entry);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(again)), std::istreambuf_iterator<char>()),
            "edited by the user");
}
#endif

}  // namespace
}  // namespace tarnwick::game
