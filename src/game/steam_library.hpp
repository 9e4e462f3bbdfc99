#pragma once
// Where Nanos World may be installed: Steam's library list and the usual library places.

#include <string>
#include <string_view>
#include <vector>

#include "game/paths.hpp"

namespace tarnwick::game {

inline constexpr std::string_view kGameExecutable = "NanosWorld.exe";

// The places searched on one platform: the manifests read, in order, then the fixed
// library roots appended when not already listed.
struct SteamLayout {
  PathStyle style;
  std::vector<std::string> manifests;
  std::vector<std::string> fixed_roots;
};

// Windows: the main Steam installation's manifest and six usual library roots.
SteamLayout windows_steam_layout();
// Linux: Steam's own folders under the home folder (native, the ~/.steam link, Flatpak),
// each one a manifest place and a fixed root. No home folder: nothing to search.
SteamLayout linux_steam_layout(const std::string* home);

// The library roots named by the `"path"` lines of a libraryfolders.vdf text, in file
// order, with Steam's doubled backslashes made single. Lines are read one by one and their
// nesting is not considered.
std::vector<std::string> parse_library_roots(std::string_view manifest);

// Manifest roots as listed, then each fixed root not already present (compared byte for
// byte: a trailing backslash or another letter case makes a different root).
std::vector<std::string> candidate_roots(std::vector<std::string> manifest_roots,
                                         const std::vector<std::string>& fixed_roots);

// The folder under a library root that holds the game.
std::string game_folder_of(PathStyle style, std::string_view root);

}  // namespace tarnwick::game
