#pragma once
// This start's log file: created in the user's logs folder with the oldest beyond the last
// five removed, fed with everything the process prints until the session log ends.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/environment.hpp"

namespace tarnwick {

class SessionLog {
 public:
  virtual ~SessionLog() = default;
  virtual std::string file() const = 0;
};

// Nothing when no log can be written (no folder, no permission); the launcher runs on
// without one, and says so on its standard error. `watch` sees every line written to the log
// (on the capture's thread), the web view's own processes' included.
std::unique_ptr<SessionLog> start_session_log(
    const platform::Environment& env, std::function<void(std::string_view line)> watch = {});

}  // namespace tarnwick
