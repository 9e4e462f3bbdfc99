// Windows command-line quoting: each argument must come back whole from the system's split.

#include <gtest/gtest.h>

#include "platform/command_line.hpp"

namespace tarnwick::platform {
namespace {

// Checks the quoting by comparing exact output text, without starting a process or calling the
// system's own split. The first test walks a table of single arguments through
// quote_windows_argument, and the other two cover whole lines and refusals from
// build_windows_command_line.
TEST(WindowsCommandLine, QuotesOnlyWhatNeedsIt) {
  struct Case {
    const char* arg;
    const char* quoted;
  };
  const Case cases[] = {
      {"+connect", "+connect"},
      {"play.tarnwick.fr:7777", "play.tarnwick.fr:7777"},
      {"", "\"\""},
      {"two words", "\"two words\""},
      {"tab\there", "\"tab\there\""},
      {"line\nbreak", "\"line\nbreak\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
      {"\"", "\"\\\"\""},
      {"C:\\no\\spaces\\", "C:\\no\\spaces\\"},                // unquoted: backslashes are literal
      {"C:\\dir with space\\", "\"C:\\dir with space\\\\\""},  // 2n before the closing quote
      {"a\\\"b", "\"a\\\\\\\"b\""},                            // 2n+1 before a quote
      {"a\\\\b c", "\"a\\\\b c\""},                            // n elsewhere
      {"tail\\\\ x\\\\", "\"tail\\\\ x\\\\\\\\\""},
  };
  // The last row has both backslash rules in one argument: the pair before the space stays two,
  // and the pair at the end becomes four. Printing the raw argument tells which row failed.
  for (const auto& c : cases) EXPECT_EQ(quote_windows_argument(c.arg), c.quoted) << c.arg;
}

TEST(WindowsCommandLine, ProgramFirstThenArguments) {
  EXPECT_EQ(
      build_windows_command_line("D:\\Nanos World\\NanosWorld.exe", {"+connect", "h:7777", "a b"}),
      "\"D:\\Nanos World\\NanosWorld.exe\" +connect h:7777 \"a b\"");
  // With no arguments the line ends at the program's closing quote, without a trailing space.
  EXPECT_EQ(build_windows_command_line("C:\\x.exe", {}), "\"C:\\x.exe\"");
}

TEST(WindowsCommandLine, RefusesWhatNoCommandLineCarries) {
  // The explicit length keeps the NUL and what follows it; built from the literal alone, the
  // string would end at "a" and be accepted.
  EXPECT_EQ(build_windows_command_line("C:\\x.exe", {"ok", std::string("a\0b", 3)}), std::nullopt);
  EXPECT_EQ(build_windows_command_line(std::string("C:\\x\0.exe", 9), {}), std::nullopt);
  EXPECT_EQ(build_windows_command_line("C:\\x\".exe", {}), std::nullopt);
}

}  // namespace
}  // namespace tarnwick::platform
