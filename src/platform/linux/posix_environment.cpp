/*
 * Looks up environment variables for the rest of the program through one shared, stateless object.
 */
#include <cstdlib>

#include "platform/environment.hpp"
#include "platform/utf8.hpp"

namespace tarnwick::platform {
namespace {

class PosixEnvironment final : public Environment {
 public:
  std::optional<std::string> get(const std::string& name) const override {
    const char* value = std::getenv(name.c_str());
    // A value that is not valid UTF-8 is reported just like an unset variable.
    if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
    return std::string(value);
  }
};

}  // namespace

const Environment& system_environment() {
  static const PosixEnvironment env;
  return env;
}

}  // namespace tarnwick::platform
