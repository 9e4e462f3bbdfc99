#pragma once
// Windows command lines, built as UTF-8 text. A Windows child receives one string and
// splits it itself (CommandLineToArgvW and the C runtimes follow the same rules); these
// functions are the inverse of that split, so each argument arrives unchanged.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

// One argument in the system's quoting: quoted when empty or holding a space, tab,
// newline or quote; inside, 2n+1 backslashes before a quote, 2n before the closing quote,
// n elsewhere.
std::string quote_windows_argument(std::string_view arg);

// The program (always quoted; the system reads the first element without escapes, so it
// may not hold a quote) followed by the arguments. Nothing when any text holds NUL, which
// no command line can carry, or the program holds a quote.
std::optional<std::string> build_windows_command_line(std::string_view program,
                                                      const std::vector<std::string>& args);

}  // namespace tarnwick::platform
