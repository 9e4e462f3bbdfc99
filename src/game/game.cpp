#include "game/game.hpp"

#include <algorithm>

#include "game/start_menu.hpp"
#include "game/text.hpp"

namespace tarnwick::game {

GameFlavor native_game_flavor() {
#ifdef _WIN32
  return GameFlavor::Windows;
#else
  return GameFlavor::Linux;
#endif
}

bool names_game_process(std::string_view text) {
  return is_valid_utf8(text) && lowercase_contains(text, "nanosworld.exe");
}

bool is_game_image(std::string_view image_name) {
  // Lower-casing the ASCII range is the whole of Unicode lower-casing for this name (text.hpp).
  constexpr std::string_view kLowerCase = "nanosworld.exe";
  return std::equal(
      image_name.begin(), image_name.end(), kLowerCase.begin(), kLowerCase.end(),
      [](char c, char lower) { return (c >= 'A' && c <= 'Z' ? c + 32 : c) == lower; });
}

Game::Game(GameFlavor flavor, const platform::Filesystem& fs, const platform::Environment& env,
           const platform::Processes& processes)
    : flavor_(flavor), fs_(fs), env_(env), processes_(processes) {}

SteamLayout Game::layout() const {
  if (flavor_ == GameFlavor::Windows) return windows_steam_layout();
  const auto home = env_.get("HOME");
  return linux_steam_layout(home ? &*home : nullptr);
}

std::optional<std::string> Game::find() const {
  const SteamLayout places = layout();
  std::vector<std::string> manifest_roots;
  for (const auto& manifest : places.manifests) {
    // A manifest that cannot be read or is not UTF-8 is skipped whole, silently: the
    // fixed places are still worth trying.
    const auto text = fs_.read_file(manifest);
    if (!text || !is_valid_utf8(*text)) continue;
    auto roots = parse_library_roots(*text);
    manifest_roots.insert(manifest_roots.end(), roots.begin(), roots.end());
  }
  for (const auto& root : candidate_roots(std::move(manifest_roots), places.fixed_roots)) {
    std::string folder = game_folder_of(places.style, root);
    if (check(folder)) return folder;
  }
  // A stand-alone installation, outside Steam, lives under the local application data.
  if (flavor_ == GameFlavor::Windows) {
    if (const auto local = platform::user_folder(platform::UserFolder::LocalData, env_, os())) {
      std::string folder = join_path(PathStyle::Windows, *local, "NanosWorld");
      if (check(folder)) return folder;
    }
  }
  return std::nullopt;
}

bool Game::check(std::string_view folder) const {
  return fs_.exists(join_path(path_style(), folder, kGameExecutable));
}

Status Game::launch(const std::string& folder, const std::vector<std::string>& args) const {
  const std::string executable = join_path(path_style(), folder, kGameExecutable);
  if (!fs_.exists(executable)) return Status::fail(std::string(kMissingExecutableText));
  if (auto started = processes_.start_detached(executable, args, folder); !started)
    return Status::fail(std::string(kLaunchFailedPrefix) + started.error());
  return ok_status();
}

bool Game::is_running() const {
  if (flavor_ == GameFlavor::Linux) return process_table_names_game();
  // The snapshot starts no program: no console flashes, no output in a console code page
  // is decoded, and nothing can hang the game commands behind it.
  const auto names = processes_.running_image_names();
  return names && std::any_of(names->begin(), names->end(), is_game_image);
}

bool Game::process_table_names_game() const {
  for (const auto& entry : fs_.list_directory("/proc")) {
    if (entry.empty() ||
        !std::all_of(entry.begin(), entry.end(), [](char c) { return c >= '0' && c <= '9'; }))
      continue;
    const std::string dir = "/proc/" + entry;
    // A process that has ended but was not yet reaped keeps its name: it is not running.
    const auto stat = fs_.read_file(dir + "/stat");
    if (!stat) continue;
    const auto close = stat->rfind(')');
    if (close != std::string::npos && close + 2 < stat->size() &&
        ((*stat)[close + 2] == 'Z' || (*stat)[close + 2] == 'X'))
      continue;
    if (names_game_process(fs_.read_file(dir + "/comm").value_or(""))) return true;
    std::string cmdline = fs_.read_file(dir + "/cmdline").value_or("");
    std::replace(cmdline.begin(), cmdline.end(), '\0', ' ');
    if (names_game_process(cmdline)) return true;
  }
  return false;
}

void Game::ensure_start_menu_entry() const {
  if (flavor_ == GameFlavor::Windows) {
    make_windows_shortcut();
  } else {
    make_desktop_entry();
  }
}

void Game::make_windows_shortcut() const {
  const auto appdata = platform::user_folder(platform::UserFolder::Data, env_, os());
  if (!appdata) return;
  const std::string shortcut =
      join_path(PathStyle::Windows, *appdata,
                {"Microsoft", "Windows", "Start Menu", "Programs", kShortcutName});
  if (fs_.exists(shortcut)) return;
  const auto executable = processes_.current_executable();
  if (!executable) return;
  const auto folder = parent_folder(PathStyle::Windows, *executable);
  if (!folder) return;
  // The outcome is not looked at: a missing entry is simply tried again at the next start.
  processes_.run_hidden("powershell.exe",
                        {"-NoProfile", "-NonInteractive", "-WindowStyle", "Hidden", "-Command",
                         shortcut_script(shortcut, *executable, *folder)});
}

void Game::make_desktop_entry() const {
  // Desktop entries live in the user's data folder, by default ~/.local/share.
  const auto data_home = platform::user_folder(platform::UserFolder::Data, env_, os());
  if (!data_home) return;
  const std::string path =
      join_path(PathStyle::Posix, *data_home, {"applications", desktop_entry_name()});
  if (fs_.exists(path)) return;
  const auto executable = processes_.current_executable();
  if (!executable) return;
  const auto folder = parent_folder(PathStyle::Posix, *executable);
  if (!folder) return;
  if (const auto entry = desktop_entry(*executable, *folder)) fs_.create_new_file(path, *entry);
}

}  // namespace tarnwick::game
