/*
 * Supplies the table that run_application walks at start-up, where each provider turns the shared
 * CommandContext into one component's commands. The lambdas capture nothing, so building the table
 * touches no settings or window.
 */
#include "startup/command_providers.hpp"

#include <string>

#include "game/game_commands.hpp"
#include "logging/log_commands.hpp"
#include "platform/identity.hpp"
#include "settings/settings_commands.hpp"
#include "update/commands.hpp"

namespace tarnwick {

std::vector<CommandProvider> launcher_command_providers() {
  return {
      [](const CommandContext& c) { return settings::store_commands(*c.services.settings); },
      [](const CommandContext& c) { return dialog_commands(c.services); },
      [](const CommandContext&) { return shell_commands(); },
      [](const CommandContext& c) { return window_commands(c.services); },
      [](const CommandContext&) { return app_commands(); },
      [](const CommandContext&) { return log_commands(); },
      [](const CommandContext& c) { return process_commands(c.services); },
      [](const CommandContext& c) {
        // The only provider handed the event sink and the stop token directly; run_application
        // trips that token after the window loop returns.
        return update::register_update_commands(std::string(kVersion), c.events, c.closing);
      },
      [](const CommandContext&) { return game::game_commands(); },
  };
}

}  // namespace tarnwick
