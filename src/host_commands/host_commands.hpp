#pragma once
// The host's own ready-made commands: the window, the folder picker,
// opening addresses, the version and process restart.

#include <functional>
#include <string>
#include <vector>

#include "bridge/command.hpp"
#include "platform/window.hpp"
#include "settings/settings_store.hpp"

namespace tarnwick {

struct HostServices {
  // The main window, or null before it exists and after it closed. Main thread only.
  std::function<platform::Window*()> window;
  settings::SettingsAccess* settings = nullptr;
  // Runs just before a restart replaces the process (release the lock, save the store).
  std::function<void()> before_restart;
  std::vector<std::string> argv;
};

// window_minimize, window_close, window_start_dragging, window_toggle_maximize.
std::vector<CommandSpec> window_commands(const HostServices& services);
// dialog_select_folder {} -> text | null.
std::vector<CommandSpec> dialog_commands(const HostServices& services);
// shell_open {url}.
std::vector<CommandSpec> shell_commands();
// app_get_version {} -> "1.0.51".
std::vector<CommandSpec> app_commands();
// process_restart {}.
std::vector<CommandSpec> process_commands(const HostServices& services);

// Opens `url` in the system's default handler when shell_open's scope allows it.
Status open_external(const std::string& url);
// A _blank link or window.open: the system browser gets `url` only when it is an external
// link (is_external_link); steam: and every other scheme open nothing this way.
Status open_new_window_link(const std::string& url);

}  // namespace tarnwick
