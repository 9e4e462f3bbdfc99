#pragma once
// Reading the process environment. A variable whose value is not valid Unicode reads as
// absent, as an unusable value would.

#include <optional>
#include <string>

namespace tarnwick::platform {

class Environment {
 public:
  virtual ~Environment() = default;
  virtual std::optional<std::string> get(const std::string& name) const = 0;
};

// The running process's own environment.
const Environment& system_environment();

}  // namespace tarnwick::platform
