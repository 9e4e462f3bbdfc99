#pragma once
// Linux only: implemented by linux/launcher_variables.cpp; the start-up sets them before any
// thread exists, and the environment of the programs the launcher starts leaves them out
// (platform/malloc_tuning.hpp's environment_for_other_programs).
//
// Variables the launcher puts into its own environment for itself and its web view's processes
// only, where the user's environment had none of its own: the game, the browser and a fresh
// start of the launcher start as they would without them (a fresh start decides them again).

#include <string_view>

namespace tarnwick::platform {

// Sets `name` to `value` in this process's environment and marks that entry as the launcher's.
void set_launcher_variable(const char* name, const char* value);

// Whether `entry` ("NAME=value") is one the launcher set for itself: a value the user gave the
// same name later is the user's.
bool is_launcher_variable(std::string_view entry);

}  // namespace tarnwick::platform
