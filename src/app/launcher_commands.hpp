#pragma once
// Every command the launcher registers: the host's own, the update checker's and the program's
// own (the game's), in that order. The contract test checks this list against commands.json.

#include <vector>

#include "startup/command_providers.hpp"

namespace tarnwick {

std::vector<CommandProvider> launcher_command_providers();

}  // namespace tarnwick
