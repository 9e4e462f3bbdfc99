#pragma once
// Waiting for a condition in tests instead of sleeping for a fixed time.

#include <chrono>
#include <functional>

namespace tarnwick::testing {

// Polls `condition` until it holds; false if it still does not after the deadline (a safety net
// against hangs, not a measured time).
bool eventually(const std::function<bool()>& condition,
                std::chrono::seconds deadline = std::chrono::seconds(60));

}  // namespace tarnwick::testing
