/*
 * Polls a test's condition every 10 milliseconds. The condition is checked before the clock, so
 * even a zero deadline tests it once.
 */
#include "testing/eventually.hpp"

#include <thread>

namespace tarnwick::testing {

bool eventually(const std::function<bool()>& condition, std::chrono::seconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

}  // namespace tarnwick::testing
