/*
 * Tests the path of a log line from the page or the process to the file on disk: redaction, the
 * folder and file names, the choice of old logs to remove, the size cap, the joining of output
 * pieces into lines, and the page's console entries. The last test runs the whole session log on a
 * temporary state folder and reads back what it wrote. Tests that read a log close it first by
 * ending an inner block. Environments are passed in as maps, so the user's real log folder is not
 * touched.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>
#include <vector>

#include "logging/log_commands.hpp"
#include "logging/log_files.hpp"
#include "logging/log_redaction.hpp"
#include "logging/output_log.hpp"
#include "logging/session_log.hpp"
#include "platform/map_environment.hpp"

namespace tarnwick {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

using platform::MapEnvironment;

// Binary mode keeps the size of the text equal to the size of the file, which the cap test
// compares.
std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// An Authorization value is taken whole, scheme word included, up to a quote, comma, semicolon,
// brace or line end, so the text around it stays readable. A token value also stops at "&", which
// leaves serverId=2 in place. "tokens left: 3" is untouched because the "s" stands between "token"
// and the colon. The bare token has no label and is caught by its three dotted parts starting with
// "eyJ".
TEST(LogRedaction, TakesOutTokensAndAuthorizationValuesAndLeavesTheRest) {
  const std::pair<std::string, std::string> cases[] = {
      {"Authorization: Bearer abc.def-123", "Authorization: [redacted]"},
      {R"({"headers":{"Authorization":"Bearer abc"},"x":1})",
       R"({"headers":{"Authorization":"[redacted]"},"x":1})"},
      {"authorization=Basic dXNlcjpwYXNz; next", "authorization=[redacted]; next"},
      {"sent bearer s3cr3t+/= to the API", "sent bearer [redacted] to the API"},
      {R"(store_set {"key":"authToken","value":"opaque-1"} {"authToken":"opaque-2"})",
       R"(store_set {"key":"authToken","value":"opaque-1"} {"authToken":"[redacted]"})"},
      {"GET /queue/stream?token=abc123&serverId=2",
       "GET /queue/stream?token=[redacted]&serverId=2"},
      {"launchToken: 'xyz'", "launchToken: '[redacted]'"},
      {"remembered eyJhbGciOiJIUzI1NiJ9.eyJzdWIiOjF9.c2ln now", "remembered [redacted] now"},
      {"Launch failed: NanosWorld.exe not found", "Launch failed: NanosWorld.exe not found"},
      {"CONSOLE LOG tokens left: 3", "CONSOLE LOG tokens left: 3"},
  };
  for (const auto& [line, expected] : cases) EXPECT_EQ(redact_secrets(line), expected) << line;
}

TEST(LogFiles, FolderFollowsThePlatformsStateFolder) {
#ifdef _WIN32
  EXPECT_EQ(logs_folder("com.ostrelyn.launcher",
                        MapEnvironment({{"LOCALAPPDATA", "C:\\Users\\A\\AppData\\Local"}})),
            fs::path("C:\\Users\\A\\AppData\\Local") / "com.ostrelyn.launcher" / "logs");
  // HOME alone gives no folder on Windows, where LOCALAPPDATA is the variable that counts.
  EXPECT_EQ(logs_folder("com.ostrelyn.launcher", MapEnvironment({{"HOME", "C:\\Users\\A"}})),
            std::nullopt);
#else
  // A relative XDG_STATE_HOME is passed over in favour of HOME, and an empty environment gives no
  // folder at all.
  const std::pair<std::map<std::string, std::string>, std::optional<fs::path> > cases[] = {
      {{{"XDG_STATE_HOME", "/s"}, {"HOME", "/h"}}, fs::path("/s/com.ostrelyn.launcher/logs")},
      {{{"XDG_STATE_HOME", "relative"}, {"HOME", "/h"}},
       fs::path("/h/.local/state/com.ostrelyn.launcher/logs")},
      {{{"HOME", "/h"}}, fs::path("/h/.local/state/com.ostrelyn.launcher/logs")},
      {{}, std::nullopt},
  };
  for (const auto& [env, expected] : cases)
    EXPECT_EQ(logs_folder("com.ostrelyn.launcher", MapEnvironment(env)), expected);
#endif
}

TEST(LogFiles, NamesSortInStartOrderAndOnlyTheNewestStay) {
  using namespace std::chrono;
  // sys_days counts in UTC, as log_file_name does, so the expected name is the same in every time
  // zone.
  const auto t = sys_days(year(2026) / 12 / 20) + hours(16) + minutes(10) + seconds(47);
  EXPECT_EQ(log_file_name(t, 4242), "tarnwick-20261220-161047-4242.log");

  // The names are out of order on purpose, since a folder listing promises none. Two of them do
  // not fit the pattern: notes.txt, and tarnwick-latest.log despite its prefix.
  const std::vector<std::string> names = {"tarnwick-20261220-161047-9.log",
                                          "tarnwick-20261219-080000-1.log",
                                          "notes.txt",
                                          "tarnwick-20261220-090000-3.log",
                                          "tarnwick-20261218-120000-7.log",
                                          "tarnwick-20261220-100000-2.log",
                                          "tarnwick-20261220-110000-5.log",
                                          "tarnwick-latest.log"};
  // Six names fit the pattern and four may stay beside the new log, so the two oldest are
  // returned, oldest first.
  EXPECT_EQ(logs_to_remove(names, 5), (std::vector<std::string>{"tarnwick-20261218-120000-7.log",
                                                                "tarnwick-20261219-080000-1.log"}));
  EXPECT_TRUE(logs_to_remove({"tarnwick-20261220-161047-9.log"}, 5).empty());
}

TEST(LogFiles, AFileStopsAtItsCapWithOneClosingLine) {
  const fs::path dir = fs::temp_directory_path() / ("tarnwick-cap-" + std::to_string(std::rand()));
  fs::create_directories(dir);
  {
    CappedLogFile file(dir / "a.log", 1024);
    ASSERT_TRUE(file.is_open());
    for (int i = 0; i < 1000; ++i) file.append_line(std::string(50, 'x'));
  }
  const std::string text = read_all(dir / "a.log");
  EXPECT_LE(text.size(), 1024u);
  EXPECT_THAT(text, HasSubstr("[log full at 1 KiB"));
  // The first and last match being at the same place proves that the notice was written once.
  EXPECT_EQ(text.find("log full"), text.rfind("log full"));
  fs::remove_all(dir);
}

// The error line arrives between two halves of an output line, so the streams must be buffered
// apart or the texts would mix. It is also completed first, which is why it comes first in
// appended. The CR before its newline is dropped, and finish() ends the unfinished piece as a line
// of its own. Both the forwarded copy and the appended one are redacted.
TEST(OutputLog, JoinsPiecesIntoLinesPerStreamAndCleansBothCopies) {
  std::string forwarded_out, forwarded_err;
  std::vector<std::string> appended;
  OutputLog log(
      [&](platform::OutputStream s, std::string_view b) {
        (s == platform::OutputStream::Out ? forwarded_out : forwarded_err) += b;
      },
      [&](std::string_view line) { appended.emplace_back(line); },
      [] { return std::chrono::system_clock::time_point{}; });
  log.take(platform::OutputStream::Out, "CONSOLE LOG first ");
  log.take(platform::OutputStream::Err, "tarnwick: Authorization: Bearer abc\r\n");
  log.take(platform::OutputStream::Out, "line\nunfinished");
  log.finish();
  EXPECT_EQ(forwarded_out, "CONSOLE LOG first line\nunfinished\n");
  EXPECT_EQ(forwarded_err, "tarnwick: Authorization: [redacted]\n");
  ASSERT_EQ(appended.size(), 3u);
  // The match is on the end of the line, which leaves out the time stamp in front. " ! " marks
  // standard error; plain spaces mark standard output.
  EXPECT_THAT(appended[0], ::testing::EndsWith(" ! tarnwick: Authorization: [redacted]"));
  EXPECT_THAT(appended[1], ::testing::EndsWith("   CONSOLE LOG first line"));
  EXPECT_THAT(appended[2], ::testing::EndsWith("   unfinished"));
}

#ifndef _WIN32
TEST(PageConsole, OneLinePerLineOfTheEntryNamedByItsLevelAndNothingForAnotherLevel) {
  using Lines = std::vector<std::string>;
  // In the TypeError entry the CRLF counts as one break and the lone CR as another, and the final
  // newline leaves a last line with just the prefix and its two-space indent. The tab becomes a
  // space, while accented letters pass through unchanged. The level must match exactly, so "error"
  // followed by a newline gives nothing.
  const std::tuple<const char*, const char*, Lines> cases[] = {
      {"error",
       "Launch failed: NanosWorld.exe introuvable",
       {"tarnwick: page error: Launch failed: NanosWorld.exe introuvable"}},
      {"warn",
       "Updater check/download failed:\tdélai dépassé",
       {"tarnwick: page warning: Updater check/download failed: délai dépassé"}},
      {"error",
       "TypeError: x is undefined\r\nrender@app.js:1\rmount@app.js:2\n",
       {"tarnwick: page error: TypeError: x is undefined",
        "tarnwick: page error:   render@app.js:1", "tarnwick: page error:   mount@app.js:2",
        "tarnwick: page error:   "}},
      {"info",
       "tarnwick: first screen painted: hub at 412 ms",
       {"tarnwick: page: tarnwick: first screen painted: hub at 412 ms"}},
      {"log", "chatter", {}},
      {"error\n", "forged level", {}},
  };
  for (const auto& [level, text, expected] : cases)
    EXPECT_EQ(page_console_lines(level, text), expected) << text;
}

TEST(SessionLog, KeepsTheProcessAndItsChildrensLinesInANewFileAmongTheLastFive) {
  const fs::path state =
      fs::temp_directory_path() / ("tarnwick-state-" + std::to_string(::getpid()));
  const fs::path logs = state / "com.ostrelyn.launcher" / "logs";
  fs::create_directories(logs);
  // Stamps from 2020 sort before the name the session is about to create, so these six are the
  // oldest logs in the folder.
  for (int i = 0; i < 6; ++i)
    std::ofstream(logs / ("tarnwick-20200101-00000" + std::to_string(i) + "-1.log")) << "old\n";
  std::ofstream(logs / "keep-me.txt") << "not a log\n";
  std::string file;
  {
    auto log = start_session_log(MapEnvironment({{"XDG_STATE_HOME", state.string()}}));
    ASSERT_NE(log, nullptr);
    file = log->file();
    std::printf("own line on stdout\n");
    std::fprintf(stderr, "own line with token=abc on stderr\n");
    // A child process inherits the file descriptors, not the C streams, so its lines reach the log
    // only if the output is captured at descriptor level.
    ASSERT_EQ(std::system("echo child line; echo child error >&2"), 0);
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(logs)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  // The new log and the four newest old ones make five, so 000000 and 000001 are gone and 000002
  // is the oldest left. The text file sorts first because "k" comes before "t".
  EXPECT_EQ(names.size(), 6u);  // five logs and the other file
  EXPECT_EQ(names.front(), "keep-me.txt");
  EXPECT_EQ(names[1], "tarnwick-20200101-000002-1.log");
  const std::string text = read_all(file);
  EXPECT_THAT(text, HasSubstr("tarnwick 1.0.5"));
  EXPECT_THAT(text, HasSubstr("   own line on stdout"));
  EXPECT_THAT(text, HasSubstr(" ! own line with token=[redacted] on stderr"));
  EXPECT_THAT(text, HasSubstr("   child line"));
  EXPECT_THAT(text, HasSubstr(" ! child error"));
  EXPECT_THAT(text, Not(HasSubstr("abc")));
  fs::remove_all(state);
}
#endif

}  // namespace
}  // namespace tarnwick
