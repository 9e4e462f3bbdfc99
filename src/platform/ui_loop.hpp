#pragma once
// The one thread that owns the window and the web view. Everything that touches them runs
// there; other threads hand work over with post_to_ui.

#include <functional>
#include <optional>
#include <string>

namespace tarnwick::platform {

// Connects to the display and prepares the toolkit. Call once on the main thread before
// any window exists. On failure, a text saying what is missing (no display, ...).
std::optional<std::string> init_ui();

// Serves the event loop on the calling (main) thread until quit_ui_loop is called.
void run_ui_loop();

// Makes run_ui_loop return once the current event has been handled. Main thread only.
void quit_ui_loop();

// Runs `task` on the main thread, in posting order, during run_ui_loop. Safe from any
// thread, also before the loop runs (the task then waits for it).
void post_to_ui(std::function<void()> task);

}  // namespace tarnwick::platform
