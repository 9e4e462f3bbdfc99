#pragma once
// The per-user folders, as each system names them in the environment. Everything the
// launcher keeps for a user lives in one of these, in a folder named after the bundle id;
// this is the one place that knows where they are.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace tarnwick::platform {

enum class UserFolder {
  Config,     // settings:         $XDG_CONFIG_HOME (~/.config)      roaming %APPDATA%
  Data,       // keys, Start menu: $XDG_DATA_HOME (~/.local/share) roaming %APPDATA%
  LocalData,  // stand-alone apps: $XDG_DATA_HOME (~/.local/share) %LOCALAPPDATA%
  State,      // logs:             $XDG_STATE_HOME (~/.local/state)  %LOCALAPPDATA%
  Cache,      // downloads:        $XDG_CACHE_HOME (~/.cache)        %LOCALAPPDATA%
  Runtime,    // sockets, locks:   $XDG_RUNTIME_DIR (no default)     none (named objects)
};

enum class Os { Linux, Windows };
#ifdef _WIN32
inline constexpr Os kThisOs = Os::Windows;
#else
inline constexpr Os kThisOs = Os::Linux;
#endif

// The folder as UTF-8 text in the style of `os` (the game's rules are checked for both
// systems on either). Nothing when the environment names no absolute folder: a relative
// one would land in the working folder, no place for a user's files.
std::optional<std::string> user_folder(UserFolder folder, const Environment& env, Os os = kThisOs);

// A path from UTF-8 text (std::filesystem reads narrow text in the ANSI code page on Windows).
std::filesystem::path path_from_utf8(std::string_view utf8);

}  // namespace tarnwick::platform
