#pragma once
// Joining path components as texts, by the rules of the platform the path belongs to.
// The game folder is kept and handed around as text, so joining is text work.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace tarnwick::game {

enum class PathStyle {
  Windows,  // separators "\" and "/", joined with "\"
  Posix,    // separator "/"
};

// `left`, then `right`: a separator is inserted unless `left` already ends with one.
// An empty `left` gives `right` alone, so an empty folder means the working folder.
std::string join_path(PathStyle style, std::string_view left, std::string_view right);
std::string join_path(PathStyle style, std::string_view left,
                      std::initializer_list<std::string_view> rights);

// The folder part of a path: everything before the last separator, keeping the root
// separator ("C:\" for "C:\x.exe", "/" for "/x"). Nothing when there is no separator.
std::optional<std::string> parent_folder(PathStyle style, std::string_view path);

}  // namespace tarnwick::game
