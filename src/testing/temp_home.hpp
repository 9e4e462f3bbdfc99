#pragma once
// A throw-away home: home/, config/, data/, cache/, state/ and a private run/ folder under one
// temporary root, removed at the end, for HOME and the XDG variables.

#include <filesystem>
#include <map>
#include <string>

namespace tarnwick::testing {

class TempHome {
 public:
  TempHome();
  ~TempHome();
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path home() const { return root_ / "home"; }
  std::filesystem::path config() const { return root_ / "config"; }
  std::filesystem::path data() const { return root_ / "data"; }
  std::filesystem::path cache() const { return root_ / "cache"; }
  std::filesystem::path state() const { return root_ / "state"; }

  // The variables a process gets: HOME and the XDG folders pointing here, a session bus address
  // where no bus listens (so no test reaches the desktop's Secret Service), no accessibility bus.
  std::map<std::string, std::string> environment() const;

  // Points this process's own environment at the folders (for in-process tests).
  void apply_to_this_process() const;

 private:
  std::filesystem::path root_;
};

}  // namespace tarnwick::testing
