#include "startup/command_providers.hpp"

#include "logging/log_commands.hpp"

namespace tarnwick {

std::vector<CommandProvider> host_command_providers() {
  return {
      [](const CommandContext& c) { return store_commands(*c.services.settings); },
      [](const CommandContext& c) { return dialog_commands(c.services); },
      [](const CommandContext&) { return shell_commands(); },
      [](const CommandContext& c) { return window_commands(c.services); },
      [](const CommandContext&) { return app_commands(); },
      [](const CommandContext&) { return log_commands(); },
      [](const CommandContext& c) { return process_commands(c.services); },
  };
}

}  // namespace tarnwick
