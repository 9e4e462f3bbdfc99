#pragma once
// The host commands of the game and the start-up step, ready for the command registry.

#include <vector>

#include "game/game.hpp"
#include "bridge/command.hpp"

namespace tarnwick::game {

// find_nanos_world, check_nanos_world, launch_nanos_world and is_nanos_world_running, all
// on the game worker so they run one at a time in arrival order. `game` must outlive them.
std::vector<CommandSpec> game_commands(const Game& game);

// The same commands against this machine's own file system, environment and processes.
std::vector<CommandSpec> game_commands();

// The start-up step: the Start-menu entry on this machine, when it is missing.
void run_start_menu_step();

}  // namespace tarnwick::game
