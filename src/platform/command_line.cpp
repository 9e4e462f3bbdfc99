/*
 * Builds the command line by quoting each argument on its own and joining the results with single
 * spaces after the quoted program. Input that cannot be represented is refused before any text is
 * assembled.
 */
#include "platform/command_line.hpp"

#include <algorithm>

namespace tarnwick::platform {

std::string quote_windows_argument(std::string_view arg) {
  const bool needs_quotes = arg.empty() || arg.find_first_of(" \t\n\v\"") != std::string_view::npos;
  if (!needs_quotes) return std::string(arg);

  std::string out = "\"";
  std::size_t backslashes = 0;
  for (char c : arg) {
    // Backslashes are only counted here, because how many to write depends on what follows. In
    // a\"b the one before the quote becomes 1*2+1 = 3, while before an ordinary character the
    // count is written unchanged.
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      out.append(backslashes * 2 + 1, '\\');
    } else {
      out.append(backslashes, '\\');
    }
    backslashes = 0;
    out.push_back(c);
  }
  // Backslashes before the closing quote would escape it: double them.
  out.append(backslashes * 2, '\\');
  out.push_back('"');
  return out;
}

std::optional<std::string> build_windows_command_line(std::string_view program,
                                                      const std::vector<std::string>& args) {
  auto holds_nul = [](std::string_view s) { return s.find('\0') != std::string_view::npos; };
  if (holds_nul(program) || program.find('"') != std::string_view::npos) return std::nullopt;
  if (std::any_of(args.begin(), args.end(), holds_nul)) return std::nullopt;

  std::string line = "\"";
  line.append(program);
  line.push_back('"');
  for (const auto& arg : args) {
    line.push_back(' ');
    line += quote_windows_argument(arg);
  }
  return line;
}

}  // namespace tarnwick::platform
