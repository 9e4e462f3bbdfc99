/*
 * Creates a folder tree of its own under the system's temporary folder, describes it as
 * environment variables and removes it on destruction. Programs that follow HOME and the XDG
 * variables then keep their files inside it.
 */
#include "testing/temp_home.hpp"

#include <stdlib.h>

#include <stdexcept>

namespace tarnwick::testing {

TempHome::TempHome() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp writes the name it chose over the X characters in place, so the string holds the real
  // path afterwards.
  if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed for " + pattern);
  root_ = pattern;
  for (const char* sub : {"home", "config", "data", "cache", "state", "run"})
    std::filesystem::create_directories(root_ / sub);
  // The XDG rules want the runtime folder open to its owner alone.
  std::filesystem::permissions(root_ / "run", std::filesystem::perms::owner_all);
}

TempHome::~TempHome() {
  // With an error code the removal does not throw file system errors out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::map<std::string, std::string> TempHome::environment() const {
  return {{"HOME", home().string()},
          {"XDG_CONFIG_HOME", config().string()},
          {"XDG_DATA_HOME", data().string()},
          {"XDG_CACHE_HOME", cache().string()},
          {"XDG_STATE_HOME", state().string()},
          {"XDG_RUNTIME_DIR", (root_ / "run").string()},
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=" + (root_ / "no-bus").string()},
          {"NO_AT_BRIDGE", "1"}};
}

void TempHome::apply_to_this_process() const {
  // The 1 overwrites values already set, so the user's own folders do not leak into a test.
  for (const auto& [name, value] : environment()) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace tarnwick::testing
