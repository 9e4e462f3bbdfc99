/*
 * Prepares the log folder, opens this start's file and routes the process's output through a
 * capture into an OutputLog, which feeds the file, the optional watcher and the original streams.
 * Setup runs from the file to the line log to the capture, and teardown starts with the capture,
 * because each stage calls into the one before it. When a step fails, the reason goes to standard
 * error and the caller gets null.
 */
#include "logging/session_log.hpp"

#include <cstdio>
#include <filesystem>

#ifdef _WIN32
#include <process.h>
#define tw_getpid _getpid
#else
#include <unistd.h>
#define tw_getpid getpid
#endif

#include "platform/identity.hpp"
#include "logging/log_files.hpp"
#include "logging/output_log.hpp"
#include "platform/output_capture.hpp"

namespace tarnwick {

namespace fs = std::filesystem;

namespace {

// The constructor only tries to open the file; start reports whether that worked. The callbacks
// hold `this`, so the object must stay at one address, which the owning unique_ptr ensures.
class CapturedSessionLog final : public SessionLog {
 public:
  CapturedSessionLog(const fs::path& file, std::function<void(std::string_view)> watch)
      : path_(file), file_(file, kLogFileCap), watch_(std::move(watch)) {}

  bool start(std::string* error) {
    if (!file_.is_open()) {
      *error = "cannot write " + path_.string();
      return false;
    }
    const auto started = std::chrono::system_clock::now();
    // This must exist before the capture starts, because the capture's callback dereferences log_
    // without a check.
    log_ = std::make_unique<OutputLog>(
        [this](platform::OutputStream s, std::string_view b) {
          if (forward_to_) forward_to_->forward(s, b);
        },
        [this](std::string_view line) {
          file_.append_line(line);
          if (watch_) watch_(line);
        });
    capture_ = platform::capture_output(
        [this](platform::OutputStream s, std::string_view b) { log_->take(s, b); }, error);
    if (!capture_) return false;
    forward_to_ = capture_.get();
    const std::time_t t = std::chrono::system_clock::to_time_t(started);
    char when[32];
    // gmtime matches the literal Z, which marks the time as UTC, while the time on each logged
    // line is local.
    std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&t));
    // Written through the capture so it lands in order with everything else.
    std::fprintf(stderr, "tarnwick %s started at %s (process %ld), log %s\n",
                 std::string(kVersion).c_str(), when, static_cast<long>(tw_getpid()),
                 path_.string().c_str());
    return true;
  }

  // The capture goes first because its callback uses log_. Its raw pointer is then cleared, so the
  // unfinished lines that finish sends reach the file and the watcher without touching a destroyed
  // capture. log_ is still null if start found the file closed.
  ~CapturedSessionLog() override {
    capture_.reset();  // drains the pipes into the log, still forwarding while it does
    forward_to_ = nullptr;
    if (log_) log_->finish();
  }

  std::string file() const override { return path_.string(); }

 private:
  fs::path path_;
  CappedLogFile file_;
  std::function<void(std::string_view)> watch_;
  std::unique_ptr<OutputLog> log_;
  std::unique_ptr<platform::OutputCapture> capture_;
  // Stays set while the capture's destructor drains, when `capture_` already reads empty.
  platform::OutputCapture* forward_to_ = nullptr;
};

}  // namespace

std::unique_ptr<SessionLog> start_session_log(const platform::Environment& env,
                                              std::function<void(std::string_view)> watch) {
  const auto folder = logs_folder(kBundleId, env);
  if (!folder) {
    std::fprintf(stderr,
                 "tarnwick: no log file (neither XDG_STATE_HOME nor HOME/LOCALAPPDATA is set)\n");
    return nullptr;
  }
  // Errors here are not reported on their own: a folder that cannot be opened lists no names, and
  // if it could not be created, start finds the log file not open.
  std::error_code ec;
  fs::create_directories(*folder, ec);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(*folder, ec))
    names.push_back(entry.path().filename().string());
  // Old logs go before the new file is created, so the new one is not among the names considered.
  for (const auto& old : logs_to_remove(names, kLogFilesKept)) fs::remove(*folder / old, ec);

  auto log = std::make_unique<CapturedSessionLog>(
      *folder / log_file_name(std::chrono::system_clock::now(), tw_getpid()), std::move(watch));
  std::string error;
  if (!log->start(&error)) {
    std::fprintf(stderr, "tarnwick: no log file (%s)\n", error.c_str());
    return nullptr;
  }
  return log;
}

}  // namespace tarnwick
