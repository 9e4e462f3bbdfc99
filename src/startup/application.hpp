#pragma once
// Process entry and application assembly: puts the host's components together in their
// fixed order, opens the window and serves the event loop until it closes.

#include <functional>
#include <vector>

#include "startup/command_providers.hpp"

namespace tarnwick {

// What the other concerns plug in.
struct ApplicationParts {
  // Every component's commands (launcher_command_providers()), registered in this order.
  std::vector<CommandProvider> commands;
  // The start-up step: runs once on the main thread after the window exists, before the
  // loop serves it. Must not fail the start.
  std::function<void()> startup_step;
};

// Runs the launcher; returns the process's exit status. In a build configured for tests,
// "--automation" anywhere on the command line marks a WebDriver session: no
// single-instance lock, and the driver may control the window; "--single-instance" beside
// it keeps the lock, so a session can drive the instance that a second start hands over
// to. A product build knows neither.
int run_application(int argc, char** argv, const ApplicationParts& parts);

}  // namespace tarnwick
