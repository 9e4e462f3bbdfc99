/*
 * Bytes gather in one pending buffer per stream until a newline or the length cap completes a
 * line. The line then passes through redaction and goes to both callbacks, and only the logged
 * copy gets a time. One mutex covers the buffers and the callbacks, so calls from several threads
 * hand over whole lines one after another. Call finish after the last take, since it sends only
 * what is pending at that moment.
 */
#include "logging/output_log.hpp"

#include <ctime>

#include "logging/log_redaction.hpp"

namespace tarnwick {

namespace {

// A line without an end (a binary dump, a runaway print) is cut here rather than held.
constexpr std::size_t kLongestLine = std::size_t{16} * 1024;

std::string time_of_day(std::chrono::system_clock::time_point now) {
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  // The calendar fields stop at whole seconds, so the fraction comes from the epoch count: 1234567
  // ms leaves 567.
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(ms));
  return text;
}

}  // namespace

OutputLog::OutputLog(Forward forward, Append append, Clock clock)
    : forward_(std::move(forward)), append_(std::move(append)), clock_(std::move(clock)) {}

// Both callbacks run with the mutex held, and it is not recursive, so neither may call take or
// finish on this object.
void OutputLog::take(platform::OutputStream stream, std::string_view bytes) {
  std::lock_guard lock(mutex_);
  std::string& pending = pending_[static_cast<int>(stream)];
  for (char c : bytes) {
    if (c == '\n') {
      emit(stream, pending);
      pending.clear();
    } else {
      pending.push_back(c);
      if (pending.size() >= kLongestLine) {
        emit(stream, pending);
        pending.clear();
      }
    }
  }
}

void OutputLog::finish() {
  std::lock_guard lock(mutex_);
  for (int i = 0; i < 2; ++i) {
    if (pending_[i].empty()) continue;
    emit(static_cast<platform::OutputStream>(i), pending_[i]);
    pending_[i].clear();
  }
}

void OutputLog::emit(platform::OutputStream stream, std::string_view line) {
  // A "\r\n" ending arrives here as a trailing "\r", because take removed only the "\n".
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string clean = redact_secrets(line);
  forward_(stream, clean + "\n");
  append_(time_of_day(clock_()) + (stream == platform::OutputStream::Err ? " ! " : "   ") + clean);
}

}  // namespace tarnwick
