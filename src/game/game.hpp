#pragma once
// Nanos World on this machine: finding it, checking a folder, starting it, telling whether
// it runs, and the launcher's own Start-menu entry. The rules are the same everywhere;
// the flavour picks the places and the probes of Windows or of Linux, and every effect
// goes through the platform interfaces so both flavours run against fakes in tests.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/paths.hpp"
#include "game/steam_library.hpp"
#include "platform/environment.hpp"
#include "platform/filesystem.hpp"
#include "platform/processes.hpp"
#include "platform/user_folders.hpp"

namespace tarnwick::game {

inline constexpr std::string_view kMissingExecutableText =
    "NanosWorld.exe introuvable dans le dossier configure.";
inline constexpr std::string_view kLaunchFailedPrefix = "Impossible de lancer Nanos World: ";

enum class GameFlavor { Windows, Linux };

// The flavour of the platform this program was built for.
GameFlavor native_game_flavor();

// True when a process's name or command line (Linux's /proc) names the game: valid UTF-8
// that, lower-cased, contains "nanosworld.exe". Bytes that are not UTF-8 name nothing.
bool names_game_process(std::string_view text);

// True when a Windows image name is the game's: "NanosWorld.exe" in any letter case, as the
// system compares file names.
bool is_game_image(std::string_view image_name);

class Game {
 public:
  Game(GameFlavor flavor, const platform::Filesystem& fs, const platform::Environment& env,
       const platform::Processes& processes);

  // The game folder of the first place that holds the executable, or nothing.
  std::optional<std::string> find() const;
  // True when the folder holds an entry named NanosWorld.exe (of any kind).
  bool check(std::string_view folder) const;
  // Starts the game from its folder with exactly `args`; the rejection text on failure.
  Status launch(const std::string& folder, const std::vector<std::string>& args) const;
  // Windows: the image names of the system's process snapshot. Linux: the process table.
  bool is_running() const;
  // Makes the Start-menu entry when it is missing; never changes an existing one and
  // never fails the caller.
  void ensure_start_menu_entry() const;

 private:
  platform::Os os() const {
    return flavor_ == GameFlavor::Windows ? platform::Os::Windows : platform::Os::Linux;
  }
  PathStyle path_style() const {
    return flavor_ == GameFlavor::Windows ? PathStyle::Windows : PathStyle::Posix;
  }
  SteamLayout layout() const;
  bool process_table_names_game() const;
  void make_windows_shortcut() const;
  void make_desktop_entry() const;

  GameFlavor flavor_;
  const platform::Filesystem& fs_;
  const platform::Environment& env_;
  const platform::Processes& processes_;
};

}  // namespace tarnwick::game
