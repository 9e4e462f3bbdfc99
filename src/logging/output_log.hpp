#pragma once
// Turns the captured standard streams into lines, takes the secrets out, and sends each
// line both to where the stream used to go and, time-stamped, to the log file.

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/output_capture.hpp"

namespace tarnwick {

class OutputLog {
 public:
  using Forward = std::function<void(platform::OutputStream, std::string_view)>;
  using Append = std::function<void(std::string_view line)>;
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  OutputLog(Forward forward, Append append, Clock clock = std::chrono::system_clock::now);

  // Bytes as they come; a line is complete at its newline (or when very long).
  void take(platform::OutputStream stream, std::string_view bytes);
  // Sends what is left of unfinished lines.
  void finish();

 private:
  void emit(platform::OutputStream stream, std::string_view line);

  Forward forward_;
  Append append_;
  Clock clock_;
  std::mutex mutex_;
  std::array<std::string, 2> pending_;
};

}  // namespace tarnwick
