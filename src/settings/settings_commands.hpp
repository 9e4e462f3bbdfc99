#pragma once
// The settings store's commands: the interface's persisted values, read and written on the
// store's own worker.

#include <vector>

#include "bridge/command.hpp"
#include "settings/settings_store.hpp"

namespace tarnwick::settings {

// store_get {key} -> {"found", "value"?}, store_set {key, value}, store_delete {key}.
std::vector<CommandSpec> store_commands(SettingsAccess& settings);

}  // namespace tarnwick::settings
