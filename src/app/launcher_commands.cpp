/*
 * Extends the host's provider list with two lambdas that build no commands until called with a
 * CommandContext; of the two, only the update one uses it.
 */
#include "app/launcher_commands.hpp"

#include <string>

#include "game/game_commands.hpp"
#include "platform/identity.hpp"
#include "update/commands.hpp"

namespace tarnwick {

std::vector<CommandProvider> launcher_command_providers() {
  auto providers = host_command_providers();
  providers.push_back([](const CommandContext& c) {
    return update::register_update_commands(std::string(kVersion), c.events, c.closing);
  });
  providers.push_back([](const CommandContext&) { return game::game_commands(); });
  return providers;
}

}  // namespace tarnwick
