#pragma once
// What the running launcher does when another start hands over its command line.

#include "bridge/command.hpp"
#include "platform/single_instance.hpp"
#include "platform/window.hpp"

namespace tarnwick {

// Main thread. Without a window (none yet, or already closed) the arguments are dropped.
// Otherwise the window is shown and focused, and the kept deep links, if any, are
// emitted on "deep-link-urls". Never fails.
void handle_second_start(platform::Window* window, EventSink& events,
                         const platform::Handover& handover);

}  // namespace tarnwick
