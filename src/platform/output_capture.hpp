#pragma once
// Taking over the process's standard output and error, so what the host prints (and what
// the web view's own processes print, on systems where they inherit the streams) can be
// copied to a log file as well as reaching its usual destination.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace tarnwick::platform {

enum class OutputStream { Out = 0, Err = 1 };

class OutputCapture {
 public:
  // Gives the streams back and delivers whatever was still waiting to be read.
  virtual ~OutputCapture() = default;
  // Writes to where the stream went before it was captured (a terminal, or nowhere).
  virtual void forward(OutputStream stream, std::string_view bytes) = 0;
};

// Everything written to either stream from now on reaches `sink` instead, in the order it
// was written per stream, on a thread of the capture's own; the sink forwards what it
// wants seen. Nothing on failure, with `error` saying why; the streams are then untouched.
using OutputSink = std::function<void(OutputStream stream, std::string_view bytes)>;
std::unique_ptr<OutputCapture> capture_output(OutputSink sink, std::string* error);

}  // namespace tarnwick::platform
