/*
 * Joins and splits paths purely as text, without asking the file system. Both directions share one
 * separator test, so a Posix path treats a backslash as an ordinary character.
 */
#include "game/paths.hpp"

namespace tarnwick::game {
namespace {

bool is_separator(PathStyle style, char c) {
  return c == '/' || (style == PathStyle::Windows && c == '\\');
}

}  // namespace

std::string join_path(PathStyle style, std::string_view left, std::string_view right) {
  std::string out(left);
  if (!out.empty() && !is_separator(style, out.back()))
    out.push_back(style == PathStyle::Windows ? '\\' : '/');
  out.append(right);
  return out;
}

std::string join_path(PathStyle style, std::string_view left,
                      std::initializer_list<std::string_view> rights) {
  std::string out(left);
  for (auto right : rights) out = join_path(style, out, right);
  return out;
}

std::optional<std::string> parent_folder(PathStyle style, std::string_view path) {
  // Ends just past the last separator, or at 0 when there is none.
  std::size_t pos = path.size();
  while (pos > 0 && !is_separator(style, path[pos - 1])) --pos;
  if (pos == 0) return std::nullopt;
  std::size_t end = pos - 1;  // drop the separator itself...
  while (end > 0 && is_separator(style, path[end - 1])) --end;
  // ...unless it is the root one: "/" or "C:\".
  const bool root = end == 0 || (style == PathStyle::Windows && end == 2 && path[1] == ':');
  // For "C:\x.exe", pos stops at 3 and end is 2 after a colon, so three characters are kept:
  // "C:\".
  return std::string(path.substr(0, root ? end + 1 : end));
}

}  // namespace tarnwick::game
