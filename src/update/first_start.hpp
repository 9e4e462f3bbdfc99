#pragma once
// The first start of a newly installed version. The new version proves it can start by writing
// its health mark once its first screen is painted. The step that installed it keeps the
// previous version until then; a new version that exits first, or shows no mark within
// `kFirstStartBound`, is replaced by the previous one again, which is started and remembers
// the version that failed so that it is never offered again.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.hpp"

namespace tarnwick::update {

// A launcher paints its first screen in a second or two; a slow machine with a cold disk cache
// and a virus scan of the new executable may take ten times that. Half a minute still ends
// before a player who sees nothing gives up and starts the launcher again by hand.
inline constexpr std::chrono::milliseconds kFirstStartBound{30000};

std::filesystem::path health_mark_path(const std::filesystem::path& state_dir,
                                       const std::string& version);
Status write_health_mark(const std::filesystem::path& state_dir, const std::string& version);

// The record of the last rollback: the version that could not start, and whether the player
// has been told.
std::filesystem::path rollback_record_path(const std::filesystem::path& state_dir);
std::optional<std::string> rolled_back_version(const std::filesystem::path& state_dir);
// The version once, for the notice: later calls answer nothing until the next rollback.
std::optional<std::string> take_rollback_notice(const std::filesystem::path& state_dir);

// Where the previous executable waits while the new one makes its first start.
std::filesystem::path previous_executable_path(const std::filesystem::path& executable);

struct FirstStartWatch {
  std::filesystem::path executable;  // the new version, in place; restarted into by this process
  std::filesystem::path state_dir;
  std::string version;  // the new version's
  std::chrono::milliseconds bound = kFirstStartBound;
};

// Linux: leaves a watcher process behind, for this process's restart into the new executable,
// which must follow at once. The watcher waits for the new version's health mark; the mark
// seen, the previous executable goes. This process (whatever image it runs) gone first, or the
// bound passed (it is then ended), the previous executable is put back, the rollback recorded,
// and it is started with this process's arguments.
Status watch_first_start(const FirstStartWatch& watch);

}  // namespace tarnwick::update
