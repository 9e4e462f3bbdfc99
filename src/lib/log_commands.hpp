#pragma once
// The settings page's "open the logs folder": the folder in the system's file manager, so a
// player can attach the latest file to a ticket.

#include <vector>

#include "bridge/command.hpp"

namespace tarnwick {

std::vector<CommandSpec> log_commands();

}  // namespace tarnwick
