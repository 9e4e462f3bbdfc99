#pragma once
// Telling the user why this start ends before any window exists.

#include <string>

namespace tarnwick::platform {

// Standard error, and on Windows, where a launcher started from a link has no console, a
// message box too. Blocks until the user has seen it there.
void report_start_refusal(const std::string& message);

}  // namespace tarnwick::platform
