/*
 * Finds a per-user folder from environment variables, under the rules of whichever system is
 * passed in. place_of names the variable and any default below the home folder; user_folder takes
 * the variable if its value is absolute, then tries HOME, and otherwise returns nothing.
 */
#include "platform/user_folders.hpp"

namespace tarnwick::platform {
namespace {

// On Windows "C:logs" is refused because it is relative to that drive's current folder, and
// "\logs" because it names no drive.
bool is_absolute(Os os, std::string_view path) {
  if (os == Os::Linux) return path.starts_with('/');
  const auto separator = [](char c) { return c == '\\' || c == '/'; };
  // "C:\..." or a network share "\\server\...".
  if (path.size() >= 3 && path[1] == ':' && separator(path[2])) return true;
  return path.size() >= 2 && separator(path[0]) && separator(path[1]);
}

struct Place {
  const char* variable;
  const char* below_home;  // Linux only: where it is when the variable is not set
};

Place place_of(UserFolder folder, Os os) {
  if (os == Os::Windows) {
    switch (folder) {
      case UserFolder::Config:
      case UserFolder::Data:
        return {"APPDATA", nullptr};
      case UserFolder::LocalData:
      case UserFolder::State:
      case UserFolder::Cache:
        return {"LOCALAPPDATA", nullptr};
      case UserFolder::Runtime:
        return {nullptr, nullptr};
    }
  }
  switch (folder) {
    case UserFolder::Config:
      return {"XDG_CONFIG_HOME", ".config"};
    case UserFolder::Data:
    case UserFolder::LocalData:
      return {"XDG_DATA_HOME", ".local/share"};
    case UserFolder::State:
      return {"XDG_STATE_HOME", ".local/state"};
    case UserFolder::Cache:
      return {"XDG_CACHE_HOME", ".cache"};
    case UserFolder::Runtime:
      // Leaves the switch for the return below, which has no default under the home folder.
      break;
  }
  return {"XDG_RUNTIME_DIR", nullptr};
}

}  // namespace

std::optional<std::string> user_folder(UserFolder folder, const Environment& env, Os os) {
  const Place place = place_of(folder, os);
  if (place.variable == nullptr) return std::nullopt;
  // An empty or relative value is treated like an unset one and falls through to the default.
  if (auto value = env.get(place.variable); value && is_absolute(os, *value)) return *value;
  if (place.below_home == nullptr) return std::nullopt;
  const auto home = env.get("HOME");
  if (!home || !is_absolute(os, *home)) return std::nullopt;
  // Both "/h" and "/h/" give "/h/.config".
  return *home + (home->ends_with('/') ? "" : "/") + place.below_home;
}

std::filesystem::path path_from_utf8(std::string_view utf8) {
  // A char8_t string makes the path constructor read the text as UTF-8 on every system.
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

}  // namespace tarnwick::platform
