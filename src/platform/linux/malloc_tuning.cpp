/*
 * Holds glibc's malloc to fixed thresholds, in this process through mallopt and in processes
 * started later through the tunables variable, which glibc reads only when a program starts.
 * apply_malloc_tuning also keeps what the user had there. environment_for_other_programs puts that
 * back and leaves out the entries marked as the launcher's. The kept value is static and has no
 * lock, so the tuning belongs before any thread starts.
 */
#include "platform/malloc_tuning.hpp"

#include <malloc.h>

#include <array>
#include <cstdlib>

#include "platform/launcher_variables.hpp"

extern char** environ;

namespace tarnwick::platform {

namespace {

struct Tunable {
  std::string_view name;
  int mallopt_parameter;
  int value;
};

// glibc's own starting values (128 KiB), held instead of left to grow.
constexpr std::array<Tunable, 2> kTunables = {{
    {"glibc.malloc.mmap_threshold", M_MMAP_THRESHOLD, 128 * 1024},
    {"glibc.malloc.trim_threshold", M_TRIM_THRESHOLD, 128 * 1024},
}};

// Compares the whole text before '=' in each colon-separated entry, so a longer name with the same
// beginning does not match.
bool names(std::string_view entries, std::string_view name) {
  while (!entries.empty()) {
    const auto end = entries.find(':');
    const std::string_view entry = entries.substr(0, end);
    if (entry.substr(0, entry.find('=')) == name) return true;
    if (end == std::string_view::npos) break;
    entries.remove_prefix(end + 1);
  }
  return false;
}

// What the user's environment held before the launcher set its own value; unset until then.
struct UsersValue {
  bool replaced = false;
  std::optional<std::string> value;
};
UsersValue& users_value() {
  static UsersValue held;
  return held;
}

}  // namespace

std::string malloc_tunables(std::optional<std::string_view> own) {
  std::string value(own.value_or(""));
  for (const Tunable& tunable : kTunables) {
    if (own && names(*own, tunable.name)) continue;
    if (!value.empty()) value += ':';
    value += std::string(tunable.name) + "=" + std::to_string(tunable.value);
  }
  return value;
}

void apply_malloc_tuning(const Environment& env) {
  const std::optional<std::string> own = env.get(kMallocTunablesVariable);
  for (const Tunable& tunable : kTunables) {
    // Setting either threshold also ends glibc's own adjusting of them as large blocks are freed,
    // even though the value is the starting one.
    if (!own || !names(*own, tunable.name)) mallopt(tunable.mallopt_parameter, tunable.value);
  }
  ::setenv(kMallocTunablesVariable, malloc_tunables(own).c_str(), 1);
  users_value() = {true, own};
}

void apply_script_engine_tuning(const Environment& env) {
  if (!env.get(kOptimizingCompilerVariable))
    set_launcher_variable(kOptimizingCompilerVariable, "false");
}

std::vector<std::string> environment_for_other_programs() {
  const std::string prefix = std::string(kMallocTunablesVariable) + "=";
  const UsersValue& users = users_value();
  std::vector<std::string> entries;
  // environ itself can be null, for instance after clearenv.
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    const std::string_view text(*entry);
    if (users.replaced && text.starts_with(prefix)) continue;
    if (is_launcher_variable(text)) continue;
    entries.emplace_back(text);
  }
  // Nothing is put back when the user had no value, so the variable is then absent, not empty.
  if (users.replaced && users.value) entries.push_back(prefix + *users.value);
  return entries;
}

}  // namespace tarnwick::platform
