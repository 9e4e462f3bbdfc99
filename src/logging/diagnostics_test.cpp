/*
 * Checks the log-reading helpers on small texts and files, then runs the diagnostics command
 * against a real session log. The command test points the process's environment at a temporary
 * home, starts a log, prints known lines to standard error and waits until they reach the file. It
 * then asks for the report and checks its facts, where the log tail is cut and that personal
 * details are gone. The environment has to be changed before the log starts, because the command
 * looks for the log folder through the same variables.
 */
#include "logging/diagnostics.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>
#include <vector>

#include "logging/log_commands.hpp"
#include "logging/session_log.hpp"
#include "platform/environment.hpp"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

// A file that cannot be opened reads as an empty string, so the polling loop below simply tries
// again.
std::string read_all(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The first text has four lines, not five, since its final newline opens no new one. The rendering
// text runs to the end of its line, inner parentheses included, without the CR.
TEST(Diagnostics, KeepsTheLastLinesAndFindsTheRenderingLine) {
  EXPECT_THAT(last_lines("a\nb\r\nc\nd\n", 2), ElementsAre("c", "d"));
  EXPECT_THAT(last_lines("a\nb", 5), ElementsAre("a", "b"));
  EXPECT_TRUE(last_lines("", 5).empty());
  EXPECT_EQ(rendering_from_log("12:00:00.000 ! tarnwick: rendering without compositing "
                               "(llvmpipe (LLVM 15.0.6, 256 bits))\r\nnext"),
            "without compositing (llvmpipe (LLVM 15.0.6, 256 bits))");
  EXPECT_EQ(rendering_from_log("no such line\n"), std::nullopt);
  EXPECT_EQ(rendering_from_log("a ! tarnwick: rendering with WEBKIT_DISABLE_DMABUF_RENDERER=1\n"
                               "b ! tarnwick: rendering with compositing (Mesa)\n"),
            "with WEBKIT_DISABLE_DMABUF_RENDERER=1; with compositing (Mesa)");
}

TEST(Diagnostics, PicksThisProcesssNewestLogFile) {
  const fs::path folder = fs::temp_directory_path() / "tarnwick-diagnostics-files";
  // The folder name is fixed, so files left by an interrupted run are cleared first.
  fs::remove_all(folder);
  fs::create_directories(folder);
  // Two names belong to process 42 and the later start wins. The others carry later stamps but
  // must lose: 7 is another process, "-420.log" does not end in "-42.log", and "other-" is the
  // wrong prefix.
  for (const char* name : {"tarnwick-20261220-100000-42.log", "tarnwick-20261220-110000-42.log",
                           "tarnwick-20261220-120000-7.log", "tarnwick-20261220-130000-420.log",
                           "other-20261220-140000-42.log"})
    std::ofstream(folder / name) << "x\n";
  EXPECT_EQ(current_log_file(folder, 42), folder / "tarnwick-20261220-110000-42.log");
  EXPECT_EQ(current_log_file(folder, 9), std::nullopt);
  fs::remove_all(folder);
}

#ifndef _WIN32
// The whole command on this machine: the real session log, the real system facts. Its text is
// printed so the test's output shows what a player would paste.
TEST(Diagnostics, TheCommandGivesOneRedactedTextWithTheMachineAndTheLogsEnd) {
  const fs::path home = fs::temp_directory_path() / ("diag-home-aline-" + std::to_string(getpid()));
  fs::create_directories(home);
  // The command reads the process's own environment; the other tests get theirs back.
  struct SavedVariable {
    std::string name;
    std::optional<std::string> value;
  };
  std::vector<SavedVariable> saved;
  for (const char* name : {"HOME", "USER", "XDG_STATE_HOME"}) {
    const char* value = std::getenv(name);
    // The value is copied because setenv may invalidate the pointer getenv returned. A variable
    // that was not set is kept as nullopt, so that it is unset again rather than set to an empty
    // text.
    saved.push_back({name, value ? std::optional<std::string>(value) : std::nullopt});
  }
  // A destructor does the restoring, so the variables come back even when an ASSERT leaves the
  // test early. It refers to saved, which must be declared first in order to outlive it.
  struct Restore {
    std::vector<SavedVariable>& saved;
    ~Restore() {
      for (const auto& v : saved)
        v.value ? setenv(v.name.c_str(), v.value->c_str(), 1) : unsetenv(v.name.c_str());
    }
  } restore{saved};
  setenv("HOME", home.c_str(), 1);
  setenv("USER", "aline", 1);
  setenv("XDG_STATE_HOME", (home / ".local/state").c_str(), 1);

  const auto commands = log_commands();
  const auto command = std::find_if(commands.begin(), commands.end(), [](const CommandSpec& c) {
    return c.name == "app_get_diagnostics";
  });
  ASSERT_NE(command, commands.end());

  std::string text;
  {
    auto log = start_session_log(platform::system_environment());
    ASSERT_NE(log, nullptr);
    // Printed before the 250 numbered lines, this falls outside the last 200. The report can still
    // show it because the rendering is searched for in the whole log.
    std::fprintf(stderr, "tarnwick: rendering without compositing (llvmpipe (LLVM 15.0.6))\n");
    for (int i = 0; i < 250; ++i) std::fprintf(stderr, "line %03d of the start\n", i);
    std::fprintf(stderr, "signed in as aline.dupont@tarnwick.test, Bearer eyJa.eyJb.c2ln\n");
    std::fprintf(stderr, "game folder %s/Games/Nanos World\n", home.c_str());
    std::fflush(stderr);
    // The session log writes what the process prints from a thread of its own.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The line waited for is the last one printed. The deadline turns a missing line into failed
    // expectations instead of a hang.
    while (read_all(log->file()).find("game folder") == std::string::npos &&
           std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The home path is put in the interface's lines as well, to show that they are redacted like
    // the log's.
    const auto answer =
        command->run(Json{{"interface", "Mise à jour: à jour\nDossier du jeu: " + home.string() +
                                            "/Games/Nanos World (trouvé)\n"}});
    ASSERT_TRUE(answer) << answer.error();
    text = answer->get<std::string>();
  }
  std::printf("---- the diagnostic of this run ----\n%s---- end ----\n", text.c_str());

  EXPECT_THAT(text, HasSubstr("Launcher: 1.0.5"));
  EXPECT_THAT(text, HasSubstr("Système: "));
  EXPECT_THAT(text, HasSubstr("Moteur web: WebKitGTK 2."));
  EXPECT_THAT(text, HasSubstr("Rendu: without compositing (llvmpipe (LLVM 15.0.6))"));
  EXPECT_THAT(text, HasSubstr("Mise à jour: à jour\nDossier du jeu: ~/Games/Nanos World (trouvé)"));
  EXPECT_THAT(text, HasSubstr("== Journal (200 dernières lignes) =="));
  // Two lines follow the numbered ones, so the 200 kept hold 198 of them: 052 to 249.
  EXPECT_THAT(text, Not(HasSubstr("line 051 ")));
  EXPECT_THAT(text, HasSubstr("line 052 of the start"));
  EXPECT_THAT(text, HasSubstr("signed in as [e-mail], Bearer [redacted]"));
  EXPECT_THAT(text, HasSubstr("game folder ~/Games/Nanos World"));
  EXPECT_THAT(text, Not(HasSubstr(home.string())));
  // The user name is also part of the home folder's name and of the e-mail address, so this covers
  // all three places.
  EXPECT_THAT(text, Not(HasSubstr("aline")));
  fs::remove_all(home);
}
#endif

}  // namespace
}  // namespace tarnwick
