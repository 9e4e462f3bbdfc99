#pragma once
// Process entry and application assembly: puts the host's components together in their
// fixed order, opens the window and serves the event loop until it closes.

#include <functional>
#include <stop_token>
#include <vector>

#include "lib/command.hpp"

namespace tarnwick {

// What the other concerns plug in. Each hook is optional.
struct ApplicationHooks {
  // The update checker's commands (updater_check, updater_download, updater_install),
  // registered among the components. `events` lives as long as the process; `closing` is
  // asked to stop when the window closes, which must end any transfer at once.
  std::function<std::vector<CommandSpec>(EventSink& events, std::stop_token closing)>
      update_commands;
  // The program's own commands (the game commands).
  std::function<std::vector<CommandSpec>()> game_commands;
  // The start-up step: runs once on the main thread after the window exists, before the
  // loop serves it. Must not fail the start.
  std::function<void()> startup_step;
};

// Runs the launcher; returns the process's exit status. In a build configured for tests,
// "--automation" anywhere on the command line marks a WebDriver session: no
// single-instance lock, and the driver may control the window; "--single-instance" beside
// it keeps the lock, so a session can drive the instance that a second start hands over
// to. A product build knows neither.
int run_application(int argc, char** argv, const ApplicationHooks& hooks);

}  // namespace tarnwick
