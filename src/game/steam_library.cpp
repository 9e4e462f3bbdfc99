/*
 * Works out, as plain text, which folders could hold the game; nothing here touches the disk. A
 * layout names the manifests to read and the fixed roots. The text of a manifest goes through
 * parse_library_roots, candidate_roots adds the fixed roots after its result, and game_folder_of
 * turns a root into the game's folder.
 */
#include "game/steam_library.hpp"

#include <algorithm>

#include "game/text.hpp"

namespace tarnwick::game {

SteamLayout windows_steam_layout() {
  const std::string main_root = "C:\\Program Files (x86)\\Steam";
  return {PathStyle::Windows,
          {join_path(PathStyle::Windows, main_root, {"steamapps", "libraryfolders.vdf"})},
          {main_root, "C:\\Program Files\\Steam", "D:\\Steam", "D:\\SteamLibrary", "E:\\Steam",
           "E:\\SteamLibrary"}};
}

SteamLayout linux_steam_layout(const std::string* home) {
  SteamLayout layout{PathStyle::Posix, {}, {}};
  // A missing and an empty home are treated alike; joining onto an empty one would not give a path
  // under any home folder.
  if (home == nullptr || home->empty()) return layout;
  for (const char* relative : {".local/share/Steam", ".steam/steam",
                               ".var/app/com.valvesoftware.Steam/.local/share/Steam"}) {
    const std::string root = join_path(PathStyle::Posix, *home, relative);
    layout.manifests.push_back(
        join_path(PathStyle::Posix, root, {"steamapps", "libraryfolders.vdf"}));
    layout.fixed_roots.push_back(root);
  }
  return layout;
}

std::vector<std::string> parse_library_roots(std::string_view manifest) {
  std::vector<std::string> roots;
  std::size_t start = 0;
  while (start < manifest.size()) {
    std::size_t end = manifest.find('\n', start);
    if (end == std::string_view::npos) end = manifest.size();
    std::string_view line = manifest.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    // Manifest lines are indented, so the key test below works only after trimming.
    line = trim_unicode_whitespace(line);
    if (!line.starts_with("\"path\"")) continue;

    // The value is the fourth piece between quotes: "path" <ws> "value".
    std::vector<std::string_view> pieces;
    // For "path" "/games" the pieces are: empty, path, a space, /games, empty; the value is at
    // index 3. A line with the key alone gives three pieces and is skipped.
    std::size_t piece_start = 0;
    for (std::size_t q; (q = line.find('"', piece_start)) != std::string_view::npos;
         piece_start = q + 1)
      pieces.push_back(line.substr(piece_start, q - piece_start));
    pieces.push_back(line.substr(piece_start));
    if (pieces.size() < 4) continue;

    std::string root;
    const std::string_view value = pieces[3];
    // The first backslash of a pair is kept and the second skipped, so D:\\Games gives D:\Games. A
    // lone backslash is kept as it is.
    for (std::size_t i = 0; i < value.size(); ++i) {
      root.push_back(value[i]);
      if (value[i] == '\\' && i + 1 < value.size() && value[i + 1] == '\\') ++i;
    }
    roots.push_back(std::move(root));
  }
  return roots;
}

std::vector<std::string> candidate_roots(std::vector<std::string> manifest_roots,
                                         const std::vector<std::string>& fixed_roots) {
  // The search covers the growing list, so a root repeated among the fixed ones is added once;
  // repeats within the manifest roots stay.
  for (const auto& root : fixed_roots)
    if (std::find(manifest_roots.begin(), manifest_roots.end(), root) == manifest_roots.end())
      manifest_roots.push_back(root);
  return manifest_roots;
}

std::string game_folder_of(PathStyle style, std::string_view root) {
  return join_path(style, root, {"steamapps", "common", "nanos-world"});
}

}  // namespace tarnwick::game
