/*
 * Remembers each variable the launcher sets as its whole NAME=value text, so is_launcher_variable
 * stops matching as soon as the name holds a different value.
 */
#include "platform/launcher_variables.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace tarnwick::platform {

namespace {

// Written at start before any thread, read afterwards.
std::vector<std::string>& launcher_entries() {
  static std::vector<std::string> entries;
  return entries;
}

}  // namespace

void set_launcher_variable(const char* name, const char* value) {
  ::setenv(name, value, 1);
  std::string entry = std::string(name) + "=" + value;
  auto& entries = launcher_entries();
  // Setting the same value again adds nothing; a different value is listed beside the earlier one.
  if (std::find(entries.begin(), entries.end(), entry) == entries.end())
    entries.push_back(std::move(entry));
}

bool is_launcher_variable(std::string_view entry) {
  const auto& entries = launcher_entries();
  return std::find(entries.begin(), entries.end(), entry) != entries.end();
}

}  // namespace tarnwick::platform
