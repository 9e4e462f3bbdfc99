#pragma once
// In-memory stand-ins for the platform effects, so the rules of both flavours run on any
// machine. They record what the game asked of them.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/environment.hpp"
#include "platform/filesystem.hpp"
#include "platform/processes.hpp"

namespace tarnwick::game::testing {

class FakeFilesystem final : public platform::Filesystem {
 public:
  // Paths that exist without content, such as folders or an executable; read_file finds nothing
  // for them.
  std::set<std::string> existing;
  std::map<std::string, std::string> files;  // also exist
  std::map<std::string, std::vector<std::string>> folders;
  mutable std::vector<std::string> probed;  // every exists() asked, in order
  // Filled by create_new_file, path to content. exists sees these entries, while read_file looks
  // only in files.
  mutable std::map<std::string, std::string> created;

  bool exists(const std::string& path) const override {
    probed.push_back(path);
    return existing.contains(path) || files.contains(path) || created.contains(path);
  }
  std::optional<std::string> read_file(const std::string& path) const override {
    const auto it = files.find(path);
    return it == files.end() ? std::nullopt : std::optional(it->second);
  }
  std::vector<std::string> list_directory(const std::string& path) const override {
    const auto it = folders.find(path);
    // An unknown folder and an empty one give the same answer, an empty list.
    return it == folders.end() ? std::vector<std::string>{} : it->second;
  }
  bool create_new_file(const std::string& path, const std::string& content) const override {
    // emplace does not overwrite: a second call for the same path returns false and the first
    // content stays. Only earlier creations count here, not paths in existing or files.
    return created.emplace(path, content).second;
  }
};

class FakeEnvironment final : public platform::Environment {
 public:
  std::map<std::string, std::string> values;
  std::optional<std::string> get(const std::string& name) const override {
    const auto it = values.find(name);
    return it == values.end() ? std::nullopt : std::optional(it->second);
  }
};

struct ProcessCall {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;
  // Compares all four fields, so an expected call must also match in working folder and quoting.
  bool operator==(const ProcessCall&) const = default;
};

class FakeProcesses final : public platform::Processes {
 public:
  std::optional<std::string> start_error;               // what start_detached answers
  std::optional<std::vector<std::string>> image_names;  // what running_image_names answers
  bool hidden_starts = true;
  std::optional<std::string> executable = "C:\\Games\\Tarnwick\\Tarnwick.exe";
  mutable std::vector<ProcessCall> started, hidden;
  mutable int snapshots = 0;

  Status start_detached(const std::string& program, const std::vector<std::string>& args,
                        const std::string& cwd) const override {
    started.push_back({program, args, cwd});
    return start_error ? Status::fail(*start_error) : ok_status();
  }
  bool run_hidden(const std::string& program, const std::vector<std::string>& args) const override {
    hidden.push_back({program, args, ""});
    return hidden_starts;
  }
  std::optional<std::string> current_executable() const override { return executable; }
  std::optional<std::vector<std::string>> running_image_names() const override {
    ++snapshots;
    return image_names;
  }
};

}  // namespace tarnwick::game::testing
