/*
 * Works out the folder and name of a start's log, picks the old logs to remove and writes lines to
 * a size-limited file. The name format ties these together: logs_to_remove recognises it by
 * pattern and relies on text order being time order. It deletes nothing itself, but returns the
 * names to its caller.
 */
#include "logging/log_files.hpp"

#include <algorithm>
#include <ctime>
#include <regex>

#include "platform/user_folders.hpp"

namespace tarnwick {

namespace fs = std::filesystem;

std::optional<fs::path> logs_folder(std::string_view app_id, const platform::Environment& env) {
  const auto base = platform::user_folder(platform::UserFolder::State, env);
  if (!base) return std::nullopt;
  return platform::path_from_utf8(*base) / platform::path_from_utf8(app_id) / "logs";
}

std::string log_file_name(std::chrono::system_clock::time_point start, long pid) {
  const std::time_t t = std::chrono::system_clock::to_time_t(start);
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &t);
#else
  gmtime_r(&t, &utc);
#endif
  char stamp[32];
  // UTC and fixed-width fields keep text order equal to time order, even when the local clock
  // changes for summer time.
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &utc);
  return "tarnwick-" + std::string(stamp) + "-" + std::to_string(pid) + ".log";
}

std::vector<std::string> logs_to_remove(std::vector<std::string> names, std::size_t keep) {
  static const std::regex ours(R"(tarnwick-\d{8}-\d{6}-\d+\.log)");
  std::erase_if(names, [](const std::string& n) { return !std::regex_match(n, ours); });
  std::sort(names.begin(), names.end());
  // One place is left for the log about to be created: with keep at 5 and six logs, four stay and
  // the oldest two are returned.
  const std::size_t stay = keep == 0 ? 0 : keep - 1;
  if (names.size() <= stay) return {};
  names.resize(names.size() - stay);
  return names;
}

CappedLogFile::CappedLogFile(const fs::path& path, std::size_t cap)
    : out_(path, std::ios::binary | std::ios::app), cap_(cap) {}

void CappedLogFile::append_line(std::string_view line) {
  if (full_ || !out_.is_open()) return;
  const std::string notice =
      "[log full at " + std::to_string(cap_ >> 10) + " KiB: the rest of this run is not written]\n";
  // The notice fits within the cap too.
  if (written_ + line.size() + 1 + notice.size() > cap_) {
    full_ = true;
    out_ << notice;
    out_.flush();
    return;
  }
  out_ << line << '\n';
  // Flushing after each line lets the file be read while it is still open.
  out_.flush();
  written_ += line.size() + 1;
}

}  // namespace tarnwick
