#pragma once
// Waiting for a condition in tests instead of sleeping for a fixed time.

#include <chrono>
#include <functional>
#include <thread>

namespace tarnwick::testing {

// Polls `condition` until it holds; false if it still does not after the deadline (a
// safety net against hangs, not a measured time).
inline bool eventually(const std::function<bool()>& condition,
                       std::chrono::seconds deadline = std::chrono::seconds(60)) {
  auto until = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

}  // namespace tarnwick::testing
