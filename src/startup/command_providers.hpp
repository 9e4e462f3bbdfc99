#pragma once
// How a component adds its host commands: a provider builds them from what the assembly
// shares, and the assembly registers every provider's commands in its list's order. Each
// command must be declared in src/bridge/commands.json.

#include <functional>
#include <stop_token>
#include <vector>

#include "bridge/command.hpp"
#include "host_commands/host_commands.hpp"

namespace tarnwick {

struct CommandContext {
  HostServices services;
  // Host events; lives as long as the process.
  EventSink& events;
  // Asked to stop when the window closes, which must end any transfer at once.
  std::stop_token closing;
};

using CommandProvider = std::function<std::vector<CommandSpec>(const CommandContext&)>;

// Every command the launcher registers, in this order: the settings store, the folder picker,
// opening addresses, the window, the version, the logs, process restart, the update checker
// and the game. The contract test checks this list against commands.json.
std::vector<CommandProvider> launcher_command_providers();

}  // namespace tarnwick
