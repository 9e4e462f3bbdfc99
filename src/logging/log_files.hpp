#pragma once
// The per-user log files: where they live, how they are named, how many are kept and how
// large one may grow, so a runaway loop cannot fill the disk.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/environment.hpp"

namespace tarnwick {

inline constexpr std::size_t kLogFilesKept = 5;
inline constexpr std::size_t kLogFileCap = 1u << 20;

// $XDG_STATE_HOME (default ~/.local/state) on Linux, %LOCALAPPDATA% on Windows, then
// <app_id>/logs. Nothing when the environment names no such folder.
std::optional<std::filesystem::path> logs_folder(std::string_view app_id,
                                                 const platform::Environment& env);

// "tarnwick-20261220-161047-4242.log": names sort in start order.
std::string log_file_name(std::chrono::system_clock::time_point start, long pid);

// Of the names in a logs folder, the launcher's logs to delete so that, with the one about
// to be created, `keep` remain; the oldest go first. Other files are left alone.
std::vector<std::string> logs_to_remove(std::vector<std::string> names, std::size_t keep);

// Appends lines up to `cap` bytes, then one last line saying the rest was left out.
class CappedLogFile {
 public:
  CappedLogFile(const std::filesystem::path& path, std::size_t cap);
  bool is_open() const { return out_.is_open(); }
  void append_line(std::string_view line);

 private:
  std::ofstream out_;
  std::size_t cap_;
  std::size_t written_ = 0;
  bool full_ = false;
};

}  // namespace tarnwick
