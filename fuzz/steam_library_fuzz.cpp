// Steam's libraryfolders.vdf is written by another program and may be anything. After the
// host's UTF-8 check the parser must give back only roots it found on "path" lines, each no longer
// than its line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "game/steam_library.hpp"
#include "game/text.hpp"

using namespace tarnwick::game;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The host reads a manifest only once it is known to be UTF-8, as game.cpp does.
  if (!is_valid_utf8(text)) return 0;
  auto roots = parse_library_roots(text);
  std::size_t total = 0;
  for (const auto& root : roots) {
    if (root.size() > text.size()) std::abort();
    total += root.size();
  }
  if (total > text.size()) std::abort();
  auto candidates = candidate_roots(roots, windows_steam_layout().fixed_roots);
  if (candidates.size() < roots.size()) std::abort();
  for (const auto& root : candidates) (void)game_folder_of(PathStyle::Windows, root);
  for (const auto& root : roots) (void)game_folder_of(PathStyle::Posix, root);
  return 0;
}
