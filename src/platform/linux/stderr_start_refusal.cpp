/*
 * Prints a refused start's message to stderr, adds a newline and flushes it.
 */
#include <cstdio>

#include "platform/start_refusal.hpp"

namespace tarnwick::platform {

void report_start_refusal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
}

}  // namespace tarnwick::platform
